// Safari 10's icon database, damaged in any way, opened where the application opens it and
// asked what a refresh asks.

#include "faviconstores/SQLiteFaviconBlobCache.h"
#include "fuzz/FuzzMac.h"
#include "fuzz/StoreLookups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_support::FuzzMac mac;
  if (!mac.write("/Users/alex/Library/Safari/WebpageIcons.db", fuzz_support::asText(data, size))) {
    return 0;
  }
  if (auto store = safari10FaviconCache()) fuzz_support::askAsARefreshDoes(*store);
  return 0;
}
