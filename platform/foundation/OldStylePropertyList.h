#pragma once
// The old-style text property lists the platform still reads (.strings files among them): no
// installed library reads them, so this is a small reader of our own for the whole grammar.
//
//   value      = string | dictionary | array | data
//   string     = quoted (in "..." or '...', with \a \b \f \n \r \t \v \" \' \\, \Uhhhh and
//                octal \ooo escapes) | unquoted (letters, digits and _ $ / : . -)
//   dictionary = "{" { string ( "=" value | ) ";" } "}"     ("key;" stands for key = key)
//   array      = "(" [ value { "," value } [ "," ] ] ")"
//   data       = "<" { hex digit pairs, blanks allowed } ">"
//
// Comments (// to the end of the line, /* ... */) count as blanks. A text of string pairs without
// braces (a .strings file) is one dictionary; a text of blanks only is the empty dictionary.

#include <optional>
#include <string_view>

#include "platform/foundation/PropertyList.h"

// Nothing for anything that is not such a text, trailing garbage included.
std::optional<PropertyList> propertyListFromOldStyleText(std::u16string_view text);
