#pragma once
// The old-style text property lists the platform still reads (.strings files among them): no
// installed library reads them, so this is a small reader of our own for the whole grammar.
//
//   value      = string | dictionary | array | data
//   string     = quoted (in "..." or '...', with \a \b \f \n \r \t \v \" \' \\, \Uhhhh and
//                octal \ooo escapes, the latter a byte in the NeXTSTEP encoding) | unquoted
//                (letters, digits and _ $ / : . -)
//   dictionary = "{" { string ( "=" value | ) ";" } "}"     ("key;" stands for key = key)
//   array      = "(" [ value { "," value } [ "," ] ] ")"
//   data       = "<" { hex digit pairs, blanks allowed } ">"
//
// Comments (// to the end of the line, /* ... */) count as blanks; a /* comment that is never
// closed runs to the end of the text. A text of string pairs without braces (a .strings file) is
// one dictionary; a text of blanks only is the empty dictionary. As on the platform, such a file
// ends at the first place after a pair's ";" where no key begins (the end, a stray NUL, ";", a
// quoted key never closed), keeping the pairs before it.

#include <optional>
#include <string_view>

#include "platform/foundation/PropertyList.h"

// Nothing for anything that is not such a text, trailing garbage after a value included.
std::optional<PropertyList> propertyListFromOldStyleText(std::u16string_view text);
