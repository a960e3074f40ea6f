#pragma once
// Texts, and lists or sets of texts, as the platform prints them: `["a", "b"]`, each text in
// double quotes with `"`, `'` and `\` escaped, and control characters written as escapes ("\n",
// "\t", "\r", "\0", "\u{1B}"); `[]` when empty. Sets print in their own iteration order.

#include <string>
#include <string_view>

// One text: `"say \"hi\""`.
std::string textDebugDescription(std::string_view text);

template <class Texts>
std::string textListDescription(const Texts& texts) {
  std::string result = "[";
  bool first = true;
  for (const auto& text : texts) {
    if (!first) result += ", ";
    first = false;
    result += textDebugDescription(text);
  }
  return result + "]";
}
