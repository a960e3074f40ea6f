#include "platform/graphics/ImageHeader.h"

#include <cstdlib>

namespace graphics_detail {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t big16(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }
std::uint32_t big32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
std::uint32_t little16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t little32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool sane(std::uint64_t width, std::uint64_t height) {
  return width <= maximumImageSide && height <= maximumImageSide &&
         width * height <= maximumImagePixels;
}

// IHDR is the first chunk: its width and height follow the signature, length and type.
bool pngIsSane(Bytes file) {
  if (file.size() < 24) return true;
  return sane(big32(&file[16]), big32(&file[20]));
}

// The logical screen; every frame is drawn within it.
bool gifIsSane(Bytes file) {
  if (file.size() < 10) return true;
  return sane(little16(&file[6]), little16(&file[8]));
}

// The first start-of-frame segment, found by walking the segments that come before it: its
// size, and its coding (0xc9 to 0xcf are the arithmetic ones).
bool jpegIsSane(Bytes file) {
  std::size_t at = 2;
  while (at + 4 <= file.size()) {
    if (file[at] != 0xff) {  // the decoder passes over stray bytes before a marker, and so do we
      ++at;
      continue;
    }
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x00) {  // a stuffed zero is no marker: stray bytes too
      at += 2;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // markers without a length
      at += 2;
      continue;
    }
    const bool startOfFrame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (startOfFrame) {
      const bool arithmeticCoding = marker >= 0xc9;
      if (arithmeticCoding) return false;
      if (at + 9 > file.size()) return true;
      return sane(big16(&file[at + 7]), big16(&file[at + 5]));
    }
    if (marker == 0xda || marker == 0xd9) return true;  // image data before any frame
    at += 2 + big16(&file[at + 2]);
  }
  return true;
}

// A BMP's information header: its length, then the size (16-bit fields in the oldest form),
// then the number of colours in the table. A negative height means the rows go top to bottom.
bool bitmapInfoIsSane(Bytes info, std::uint64_t heightDivisor) {
  if (info.size() < 4) return true;
  const std::uint32_t length = little32(&info[0]);
  constexpr std::uint32_t longestInfoHeader = 124;  // BITMAPV5HEADER
  if (length > longestInfoHeader) return false;
  if (length == 12) {
    if (info.size() < 8) return true;
    return sane(little16(&info[4]), little16(&info[6]) / heightDivisor);
  }
  if (info.size() < 12) return true;
  const auto width = static_cast<std::int32_t>(little32(&info[4]));
  const auto height = static_cast<std::int32_t>(little32(&info[8]));
  if (!sane(static_cast<std::uint64_t>(std::llabs(width)),
            static_cast<std::uint64_t>(std::llabs(height)) / heightDivisor)) {
    return false;
  }
  // The colour table's length, which the decoders allocate as stated; no bitmap has more
  // colours than a 16-bit palette.
  constexpr std::uint32_t mostColours = 1 << 16;
  return info.size() < 36 || little32(&info[32]) <= mostColours;
}

// The file header gives where the pixels start; the decoder holds everything before them.
bool bmpIsSane(Bytes file) {
  constexpr std::size_t fileHeaderLength = 14;
  if (file.size() <= fileHeaderLength) return true;
  if (little32(&file[10]) > file.size()) return false;
  return bitmapInfoIsSane(file.subspan(fileHeaderLength), 1);
}

// The first directory's ImageWidth and ImageLength entries.
bool tiffIsSane(Bytes file) {
  if (file.size() < 8) return true;
  const bool little = file[0] == 'I';
  auto read16 = [&](std::size_t at) { return little ? little16(&file[at]) : big16(&file[at]); };
  auto read32 = [&](std::size_t at) { return little ? little32(&file[at]) : big32(&file[at]); };
  const std::uint64_t directory = read32(4);
  if (directory + 2 > file.size()) return true;
  const std::uint32_t count = read16(directory);
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t entry = directory + 2 + std::uint64_t{i} * 12;
    if (entry + 12 > file.size()) break;
    const std::uint32_t tag = read16(entry);
    if (tag != 256 && tag != 257) continue;
    const std::uint32_t type = read16(entry + 2);
    constexpr std::uint32_t shortType = 3;
    const std::uint64_t value = type == shortType ? read16(entry + 8) : read32(entry + 8);
    (tag == 256 ? width : height) = value;
  }
  return sane(width, height);
}

}  // namespace

bool headerIsSafeToDecode(std::span<const std::uint8_t> file, std::string_view format) {
  if (format == "png") return pngIsSane(file);
  if (format == "gif") return gifIsSane(file);
  if (format == "jpeg") return jpegIsSane(file);
  if (format == "bmp") return bmpIsSane(file);
  if (format == "tiff") return tiffIsSane(file);
  return true;
}

bool icoBitmapHeaderIsSafeToDecode(std::span<const std::uint8_t> entry) {
  return bitmapInfoIsSane(entry, 2);
}

}  // namespace graphics_detail
