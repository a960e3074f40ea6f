#pragma once
// libplist 2.2 reads nested containers of a binary property list by recursion without a bound,
// so a file nested deeply enough (a damaged one, or one made to) overflows the stack. This walk
// over the file's object table, done before libplist sees it, turns such files away.

#include <cstddef>
#include <string_view>

// True when `bytes` is a binary property list whose containers nest at most `maximumDepth` deep,
// never contain themselves and do not expand beyond reason; false for anything else, damaged
// tables included.
bool isSafeBinaryPropertyList(std::string_view bytes, std::size_t maximumDepth);
