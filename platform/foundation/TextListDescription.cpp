/*
 * Builds the quoted form of one text byte by byte; the list template in the header calls it for
 * the elements of a list or set.
 */
#include "platform/foundation/TextListDescription.h"

#include <fmt/format.h>

std::string textDebugDescription(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    switch (c) {
      case '"': result += "\\\""; break;
      case '\'': result += "\\'"; break;
      case '\\': result += "\\\\"; break;
      case '\0': result += "\\0"; break;
      case '\n': result += "\\n"; break;
      case '\r': result += "\\r"; break;
      case '\t': result += "\\t"; break;
      default: {
        // Plain char may be signed, and 0xC3 would then compare as negative and pass for a control
        // character; as unsigned it is 195.
        auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 on belong to characters beyond ASCII, which print as they are.
        if (byte < 0x20 || byte == 0x7F) {
          result += fmt::format("\\u{{{:02X}}}", byte);
        } else {
          result += c;
        }
      }
    }
  }
  return result + "\"";
}
