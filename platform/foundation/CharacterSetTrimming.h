#pragma once
// Trimming characters of a set from both ends of a text, as `stringByTrimmingCharactersInSet:`
// does, and the platform's white-space-and-newline set (Unicode general categories Zs, Zl and
// Zp, U+0009 to U+000D and U+0085).

#include <functional>
#include <string>
#include <string_view>

bool isWhitespaceOrNewlineCharacter(char32_t character);

// Whole characters only; an invalid UTF-8 sequence is never in the set.
std::string stringByTrimmingCharacters(std::string_view text,
                                       const std::function<bool(char32_t)>& inSet);
