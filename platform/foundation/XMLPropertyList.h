#pragma once
// The XML property-list format, read on libxml2's tree and written here. libplist's XML reader
// takes damaged files for property lists (an integer "abc" reads as 0, a key without a value is
// dropped, a second top-level value is ignored, integers beyond 64 bits wrap) and keeps dates in
// 32-bit seconds; its writer inserts dictionary entries in quadratic time and writes texts that
// XML cannot hold. The platform reads the former as nothing and refuses to write the latter.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

// `utf8` is the whole file as UTF-8; nothing unless it has the shape the platform accepts.
std::optional<PropertyList> readXMLPropertyList(std::string_view utf8, std::size_t maximumDepth);

// The document for `list`, laid out as before (tabs, base64 lines narrowing with depth); dates in
// whole seconds, truncated towards the earlier one. Nothing, with the reason in `error`, for a
// text XML 1.0 cannot hold (U+0000 and most other control characters), a date too far away to
// write as a year, or a value nested more than `maximumDepth` deep.
std::optional<std::string> writeXMLPropertyList(const PropertyList& list, std::size_t maximumDepth,
                                                std::string* error);
