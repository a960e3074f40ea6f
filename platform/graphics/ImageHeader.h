#pragma once
// The pixel size an image file's header declares, read before the bytes reach a decoder: a
// damaged header can make a decoder ask for gigabytes before it finds the data missing, and no
// icon comes near the limits here.

#include <cstdint>
#include <span>
#include <string_view>

namespace graphics_detail {

// The largest image decoded: 8192 pixels a side and 2^24 pixels in all (64 MB as RGBA).
inline constexpr std::uint64_t maximumImageSide = 8192;
inline constexpr std::uint64_t maximumImagePixels = std::uint64_t{1} << 24;

// False when the header of `file`, in `format` ("png", "gif", "jpeg", "bmp" or "tiff"), declares
// a size past those limits, or for a BMP a header longer than the format has, a colour table of
// more than 65536 colours or pixels that start past the file's end; true otherwise, also for a
// header cut short, which the decoder refuses by itself.
bool declaredSizeIsSane(std::span<const std::uint8_t> file, std::string_view format);

// The same for the bitmap data of an ICO entry: a BMP's information header without the file
// header, its height counting the mask's rows too.
bool declaredIcoBitmapSizeIsSane(std::span<const std::uint8_t> entry);

}  // namespace graphics_detail
