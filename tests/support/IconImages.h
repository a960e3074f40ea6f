#pragma once
// Small icon images made in code, in the formats the image layer reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

struct Colour {
  std::uint8_t red = 0xd3, green = 0x33, blue = 0x33, alpha = 0xff;
};

// One colour all over; `dpi` states a resolution (a pHYs chunk).
Bytes makePNG(int width, int height, Colour colour = {}, std::optional<int> dpi = std::nullopt);
// Through the pixbuf savers: "jpeg", "bmp", "tiff" or "ico" (one bitmap entry).
Bytes makeImage(const std::string& type, int width, int height, Colour colour = {});
// Random pixels, so the encoded data is long and a cut falls among the rows: "png", "jpeg", "bmp".
Bytes makeNoise(const std::string& type, int width, int height);
// A 1×1 GIF.
Bytes makeGIF();

struct IcoEntry {
  int width;  // as the directory states it; 256 is written as 0
  int height;
  int bitCount;
  Bytes data;  // a PNG, or a bitmap entry's DIB (see bitmapEntryData)
};
Bytes makeICO(const std::vector<IcoEntry>& entries);
// The DIB of a one-entry bitmap ICO of one colour, to put into makeICO.
Bytes bitmapEntryData(int width, int height, Colour colour = {});

}  // namespace testing_support
