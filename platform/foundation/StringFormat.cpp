/*
 * Expands %@, %n$@ and %% in one scan from left to right. Inserted arguments are not scanned
 * again, so a % inside one stays literal.
 */
#include "platform/foundation/StringFormat.h"

#include <cctype>
#include <cstddef>

std::string stringWithFormat(std::string_view format, const std::vector<std::string>& arguments) {
  std::string result;
  std::size_t next = 0;
  auto argument = [&](std::size_t index) -> const std::string& {
    static const std::string kNil = "(null)";
    // A missing argument prints as "(null)".
    return index < arguments.size() ? arguments[index] : kNil;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      result += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      result += '%';
      ++i;
      continue;
    }
    if (format[i + 1] == '@') {
      result += argument(next++);
      ++i;
      continue;
    }
    // A positional "%n$@".
    std::size_t j = i + 1;
    std::size_t position = 0;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
      position = position * 10 + static_cast<std::size_t>(format[j] - '0');
      ++j;
    }
    // Positions count from 1 and leave `next` alone: "%2$@ %@" with a and b gives "b a".
    if (j > i + 1 && position > 0 && j + 1 < format.size() && format[j] == '$' && format[j + 1] == '@') {
      result += argument(position - 1);
      i = j + 1;
      continue;
    }
    // Other specifiers stay as written, "%d" for one.
    result += format[i];
  }
  return result;
}
