// Scenes, which people write by hand, through the host's reader: every input is a scene or one
// message naming the file and the field.

#include <filesystem>

#include "fuzz/FuzzMac.h"
#include "host/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Icon files a scene names are looked for beside it: in a folder that holds nothing.
  static const std::filesystem::path file = std::filesystem::temp_directory_path() / "tlw-fuzz-scene" / "scene.json";
  auto result = host::parseScene(std::string(fuzz_support::asText(data, size)), file);
  if (const auto* error = std::get_if<host::SceneError>(&result)) {
    if (error->message.empty() || error->text().find(file.string()) != 0) {
      fuzz_support::broken("a scene error that does not say where");
    }
    return 0;
  }
  host::checkControlNames(std::get<host::Scene>(result), {"checkForUpdates", "values.tabFaviconsDisabled"});
  return 0;
}
