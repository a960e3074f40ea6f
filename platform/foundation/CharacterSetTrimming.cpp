/*
 * Narrows a byte range from the front and then from the back, one code point at a time, and copies
 * what is left.
 */
#include "platform/foundation/CharacterSetTrimming.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

bool isWhitespaceOrNewlineCharacter(char32_t character) {
  if ((character >= 0x09 && character <= 0x0D) || character == 0x85) return true;
  const auto type = u_charType(static_cast<UChar32>(character));
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string stringByTrimmingCharacters(std::string_view text,
                                       const std::function<bool(char32_t)>& inSet) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  // ICU's macros give a negative value for an ill-formed sequence, so trimming stops there.
  auto member = [&](UChar32 c) { return c >= 0 && inSet(static_cast<char32_t>(c)); };

  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (!member(c)) break;
    start = next;
  }
  std::int32_t end = length;
  // `start` bounds the backward pass; when every character was in the set it already equals
  // `length` and the result is empty.
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, start, previous, c);
    if (!member(c)) break;
    end = previous;
  }
  return std::string(text.substr(start, end - start));
}
