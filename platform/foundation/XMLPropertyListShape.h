#pragma once
// libplist's XML reader takes damaged files for property lists (an integer "abc" reads as 0, a key
// without a value is dropped, a second top-level value is ignored); the platform reads them as
// nothing. This check, on libxml2's tree, holds XML to the shape the platform accepts.

#include <string_view>

// `utf8` is the whole file as UTF-8.
bool hasXMLPropertyListShape(std::string_view utf8);
