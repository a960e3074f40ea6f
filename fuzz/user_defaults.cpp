// The application's preferences file, damaged in any way, read as the application reads it at
// launch, then written: a damaged file is set aside and the new one holds what was written.

#include "fuzz/FuzzMac.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {
constexpr const char* kPreferencesPath =
    "/Users/alex/Library/Preferences/com.tablanternworks.Tablanternworks.plist";
constexpr const char* kWrittenKey = "fuzzWrittenKey";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::FuzzMac mac;
  if (!mac.write(kPreferencesPath, fuzz_support::asText(data, size))) return 0;
  bool written = false;
  {
    NSUserDefaults defaults(kPreferencesPath);
    // The reads of each kind the application makes.
    defaults.boolForKey("tabFaviconsDisabled");
    defaults.boolForKey("bookmarkFaviconsEnabled");
    defaults.integerForKey("logVerbosity");
    defaults.doubleForKey("logVerbosity");
    defaults.stringForKey("logVerbosity");
    defaults.objectForKey("firstLaunchDate");
    defaults.dictionaryForKey("tabTitleToURLCache");
    defaults.arrayForKey("tabTitleToURLCache");
    defaults.setObject(PropertyList("written"), kWrittenKey);
    written = defaults.synchronize();
  }
  if (!written) return 0;  // what was there cannot be written; the file stays as it was
  NSUserDefaults again(kPreferencesPath);
  auto value = again.stringForKey(kWrittenKey);
  if (!value || *value != "written") fuzz_support::broken("a written default does not read back");
  return 0;
}
