// The application's interface file, damaged in any way, in the application's bundle: loaded as
// the application loads "Main", its application part made, each scene made by its identifier.

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "fuzz/FuzzMac.h"
#include "host/ApplicationMain.h"
#include "host/Scene.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSStoryboard.h"

namespace {

constexpr const char* kBundle = "/Applications/Tablanternworks.app";

std::string builtInfoPlist() {
  std::ifstream in(std::string(TLW_APPLICATION_BUNDLE) + "/Contents/Info.plist", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The identifiers the file's scenes claim, as far as the text says: the loader is asked for each.
std::vector<std::string> sceneIdentifiers(std::string_view text) {
  std::vector<std::string> identifiers{"preferences"};
  auto root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array()) return identifiers;
  for (const auto& scene : root["scenes"]) {
    if (scene.is_object() && scene.contains("identifier") && scene["identifier"].is_string()) {
      identifiers.push_back(scene["identifier"].get<std::string>());
    }
  }
  return identifiers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string infoPlist = builtInfoPlist();
  const auto text = fuzz_support::asText(data, size);
  fuzz_support::FuzzMac mac;
  registerApplicationClasses();  // the registry is the application process's, made afresh
  mac.write(std::string(kBundle) + "/Contents/Info.plist", infoPlist);
  if (!mac.write(std::string(kBundle) + "/Contents/Resources/Main.storyboard", text)) return 0;

  host::interfaceControlNames(std::string(text));
  auto storyboard = NSStoryboard::storyboardWithName("Main", nullptr);
  if (!storyboard) return 0;
  storyboard->instantiateApplicationObjects(NSApplication::sharedApplication());
  for (const auto& identifier : sceneIdentifiers(text)) {
    storyboard->instantiateControllerWithIdentifier(identifier);
  }
  return 0;
}
