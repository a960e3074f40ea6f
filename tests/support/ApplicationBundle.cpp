/*
 * Copies a built bundle to a fixed path on the simulated Mac's disk and starts the application
 * from there by calling its main function directly; installing comes first, as the launch reads
 * the name and identifier from the installed Info.plist.
 */
#include "tests/support/ApplicationBundle.h"

#include "platform/foundation/PropertyList.h"

namespace testing_support {

std::filesystem::path builtApplicationBundle() { return TLW_APPLICATION_BUNDLE; }

void installApplicationBundle(sim::Mac& mac, const std::filesystem::path& bundle) {
  auto target = mac.disk().hostPath(kInstalledBundlePath);
  // Without this, files of an earlier copy that the new bundle lacks would stay behind.
  std::filesystem::remove_all(target);
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy(bundle, target, std::filesystem::copy_options::recursive);
}

int launchInstalledApplication(sim::Mac& mac, int (*main)(int argc, const char** argv)) {
  if (auto running = mac.processes().thisApplication()) mac.processes().terminate(running->pid);
  // These values stand when Info.plist can't be read, or when an entry is missing or not a string.
  std::string name = "Tablanternworks", identifier;
  if (auto info = dictionaryWithContentsOfFile(std::string(kInstalledBundlePath) + "/Contents/Info.plist")) {
    if (auto value = info->find("CFBundleName"); value != info->end() && value->second.string()) {
      name = *value->second.string();
    }
    if (auto value = info->find("CFBundleIdentifier"); value != info->end() && value->second.string()) {
      identifier = *value->second.string();
    }
  }
  mac.processes().launch(name, identifier, kInstalledBundlePath, true);
  std::string executable = std::string(kInstalledBundlePath) + "/Contents/MacOS/" + name;
  const char* argv[] = {executable.c_str(), nullptr};
  return main(1, argv);
}

}  // namespace testing_support
