/*
 * Puts a host folder onto the simulated disk as an application bundle and runs an application's
 * main function as a new process of such a bundle.
 */
#include "platform/sim/ApplicationBundle.h"

#include "platform/foundation/PropertyList.h"
#include "platform/sim/Mac.h"

namespace sim {

bool installApplicationBundle(Mac& mac, const std::filesystem::path& bundle, const std::string& macPath) {
  auto target = mac.disk().hostPath(macPath);
  std::error_code error;
  // Removed first so that no old file survives or collides with the copy. Each call sets the error
  // code anew, so the returned result speaks for the final copy alone.
  std::filesystem::remove_all(target, error);
  std::filesystem::create_directories(target.parent_path(), error);
  std::filesystem::copy(bundle, target, std::filesystem::copy_options::recursive, error);
  return !error;
}

int launchApplicationBundle(Mac& mac, int (*main)(int argc, const char** argv), const std::string& macPath) {
  if (auto running = mac.processes().thisApplication()) mac.processes().terminate(running->pid);
  std::string name, identifier;
  if (auto info = dictionaryWithContentsOfFile(macPath + "/Contents/Info.plist")) {
    if (auto value = info->find("CFBundleName"); value != info->end() && value->second.string()) {
      name = *value->second.string();
    }
    if (auto value = info->find("CFBundleIdentifier"); value != info->end() && value->second.string()) {
      identifier = *value->second.string();
    }
  }
  // Without a usable name in the property list, the folder name serves:
  // "/Applications/Example.app" gives "Example". The executable path below is built from the same
  // name.
  if (name.empty()) name = std::filesystem::path(macPath).stem().string();
  mac.processes().launch(name, identifier, macPath, true);
  // This string must outlive the call to main, since the argument array points into it.
  std::string executable = macPath + "/Contents/MacOS/" + name;
  const char* argv[] = {executable.c_str(), nullptr};
  return main(1, argv);
}

}  // namespace sim
