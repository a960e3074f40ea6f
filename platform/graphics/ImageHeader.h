#pragma once
// What an image file's header says, read before the bytes reach a decoder: a damaged header can
// make a decoder ask for gigabytes before it finds the data missing, or spin without end, and no
// icon comes near what is refused here.

#include <cstdint>
#include <span>
#include <string_view>

namespace graphics_detail {

// The largest image decoded: 8192 pixels a side and 2^24 pixels in all (64 MB as RGBA).
inline constexpr std::uint64_t maximumImageSide = 8192;
inline constexpr std::uint64_t maximumImagePixels = std::uint64_t{1} << 24;

// False when the header of `file`, in `format` ("png", "gif", "jpeg", "bmp" or "tiff"), declares
// a size past those limits; for a BMP, a header longer than the format has, a colour table of
// more than 65536 colours or pixels that start past the file's end; for a JPEG, arithmetic
// coding, whose decoder can loop for ever on damaged data (and which no browser writes for an
// icon). True otherwise, also for a header cut short, which the decoder refuses by itself.
bool headerIsSafeToDecode(std::span<const std::uint8_t> file, std::string_view format);

// The same for the bitmap data of an ICO entry: a BMP's information header without the file
// header, its height counting the mask's rows too.
bool icoBitmapHeaderIsSafeToDecode(std::span<const std::uint8_t> entry);

}  // namespace graphics_detail
