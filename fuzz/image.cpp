// Images from outside bytes (Safari's icon files and database blobs), and the ICO directory the
// image layer reads itself.

#include <span>

#include "fuzz/FuzzMac.h"
#include "platform/graphics/IcoDirectory.h"
#include "platform/graphics/NSImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  if (auto entry = graphics_detail::largestIcoEntry(bytes)) {
    // The entry's bytes are a view into the input, not a copy, so both of its ends can be checked
    // against the input's own pointers.
    if (entry->bytes.data() < data || entry->bytes.data() + entry->bytes.size() > data + size) {
      fuzz_support::broken("an ICO entry lies outside the file");
    }
    auto single = graphics_detail::singleEntryIco(*entry);
    auto again = graphics_detail::largestIcoEntry(single);
    if (!again || again->bytes.size() != entry->bytes.size()) {
      fuzz_support::broken("a one-entry ICO does not hold its entry");
    }
  }
  auto image = NSImage::initWithData(bytes);
  if (!image) return 0;
  // The sign checks come first because a negative size would turn huge as size_t. Four bytes go to
  // a pixel, so a 2 by 3 image must hold 24, and the cast keeps the multiplication out of int.
  if (image->pixelsWide() <= 0 || image->pixelsHigh() <= 0 ||
      image->rgbaPixels().size() !=
          static_cast<std::size_t>(image->pixelsWide()) * image->pixelsHigh() * 4) {
    fuzz_support::broken("an image's pixels do not match its size");
  }
  if (image->description().empty()) fuzz_support::broken("an image without a description");
  return 0;
}
