#pragma once
// Text from outside (SQLite columns, property lists, accessibility values) made valid UTF-8 at the
// boundary, as the platform's string conversion does: each invalid sequence (a stray or truncated
// sequence, an overlong form, a surrogate, a value above U+10FFFF) becomes one U+FFFD per maximal
// invalid part. Valid text comes back unchanged.

#include <string>
#include <string_view>

std::string repairedUTF8(std::string_view bytes);

// Whether the bytes are UTF-8 as the platform's strict conversion accepts it (none of the invalid
// sequences above), for any length.
bool isValidUTF8(std::string_view bytes);
