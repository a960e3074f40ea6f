#include "platform/foundation/UTF8Repair.h"

#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

bool isValidUTF8(std::string_view bytes) {
  // ICU's macro works inline on any index type, so 64-bit lengths are checked whole.
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int64_t>(bytes.size());
  for (std::int64_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string repairedUTF8(std::string_view bytes) {
  // ICU measures text in 32-bit lengths; nothing the system reads comes near 2 GiB (SQLite's own
  // limit is 1 GB), so a longer text is cut rather than misread.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    bytes = bytes.substr(0, std::numeric_limits<std::int32_t>::max());
  }
  if (isValidUTF8(bytes)) return std::string(bytes);
  std::string repaired;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())))
      .toUTF8String(repaired);
  return repaired;
}
