/*
 * Turns file bytes into UTF-16 and UTF-16 into UTF-8 through ICU. utf16FromFileText picks the
 * decoder by the byte-order mark and strips the mark first. Buffers are sized for the longest
 * possible result, then cut to the length ICU reports; an ICU failure gives an empty text.
 */
#include "platform/foundation/UnicodeConversion.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <memory>

namespace unicode_conversion {

namespace {
constexpr UChar32 replacementCharacter = 0xFFFD;

std::u16string utf16FromUTF16Bytes(std::string_view bytes, const char* converterName) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(converterName, &error),
                                                               &ucnv_close);
  if (U_FAILURE(error)) return {};
  // The default callback substitutes U+FFFD for unpaired surrogates and a lone trailing byte.
  std::u16string result(bytes.size() / 2 + 1, u'\0');
  error = U_ZERO_ERROR;
  int32_t length =
      ucnv_toUChars(converter.get(), result.data(), static_cast<int32_t>(result.size()),
                    bytes.data(), static_cast<int32_t>(bytes.size()), &error);
  // Five bytes can give two units and one U+FFFD, which fill the buffer of 5 / 2 + 1 = 3. ICU
  // reports the missing closing zero as a warning, which U_FAILURE lets through.
  if (U_FAILURE(error)) return {};
  result.resize(static_cast<std::size_t>(length));
  return result;
}

std::u16string utf16FromUTF8(std::string_view bytes) {
  if (bytes.empty()) return {};
  // One unit per byte is enough: a four-byte sequence makes two units, a stray byte one U+FFFD.
  std::u16string result(bytes.size(), u'\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, bytes.data(),
                       static_cast<int32_t>(bytes.size()), replacementCharacter, nullptr, &error);
  if (U_FAILURE(error)) return {};
  result.resize(static_cast<std::size_t>(length));
  return result;
}

}  // namespace

std::string utf8FromUTF16(std::u16string_view text) {
  if (text.empty()) return {};
  // A single unit takes at most three bytes, a surrogate pair four for its two units.
  std::string result(text.size() * 3, '\0');
  UErrorCode error = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length, text.data(),
                     static_cast<int32_t>(text.size()), replacementCharacter, nullptr, &error);
  if (U_FAILURE(error)) return {};
  result.resize(static_cast<std::size_t>(length));
  return result;
}

std::u16string utf16FromFileText(std::string_view bytes) {
  // The mark is cut off because a converter named with its byte order would keep it as U+FEFF.
  if (bytes.starts_with("\xFE\xFF")) return utf16FromUTF16Bytes(bytes.substr(2), "UTF-16BE");
  if (bytes.starts_with("\xFF\xFE")) return utf16FromUTF16Bytes(bytes.substr(2), "UTF-16LE");
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return utf16FromUTF8(bytes);
}

}  // namespace unicode_conversion
