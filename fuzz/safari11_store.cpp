// Safari 11's favicon database, damaged in any way, opened where the application opens it, with
// the seed store's icon files beside it, and asked what a refresh asks.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "faviconstores/Safari11FaviconCache.h"
#include "fuzz/FuzzMac.h"
#include "fuzz/StoreLookups.h"

namespace {

constexpr const char* kDataFolder = "/Users/alex/Library/Safari";
// The identifiers of the seed store; each gets a 1×1 PNG as its icon file.
const char* const kIdentifiers[] = {"D2DBBC83-C6C5-D046-0403-6F06DE437E8B",
                                    "798B8E11-4C52-F31C-7ECD-27B0A7DD3285",
                                    "1BE65BE0-BC03-D189-623A-969A4B3C3A02"};
constexpr std::string_view kIcon(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
    "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xb8\x6c"
    "\x6c\xfc\x1f\x00\x05\x4f\x02\x39\xd2\xa4\xe2\x98\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
    "\x82",
    70);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::FuzzMac mac;
  const std::string folder = std::string(kDataFolder) + "/Favicon Cache";
  if (!mac.write(folder + "/favicons.db", fuzz_support::asText(data, size))) return 0;
  for (const char* identifier : kIdentifiers) {
    mac.write(fmt::format("{}/favicons/{:02X}", folder, fmt::join(*md5(identifier), "")), kIcon);
  }
  if (auto store = safari11FaviconCache()) fuzz_support::askAsARefreshDoes(*store);
  return 0;
}
