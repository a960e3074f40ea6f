#pragma once
// Conversions between the encodings that files bring in and the valid UTF-8 the system works
// with. Every invalid sequence becomes U+FFFD, as the platform's string conversion does.

#include <string>
#include <string_view>

namespace unicode_conversion {

// Unpaired surrogates become U+FFFD.
std::string utf8FromUTF16(std::u16string_view text);

// The text of a file: UTF-16 (big or little endian) after its byte-order mark, otherwise UTF-8
// with or without one.
std::u16string utf16FromFileText(std::string_view bytes);

}  // namespace unicode_conversion
