#pragma once
// The binary property-list format ("bplist00"), read and written here rather than by libplist:
// libplist cuts texts at U+0000, aborts on a key holding one, keeps dates in 32-bit seconds and
// inserts dictionary entries in quadratic time. The format itself holds every value of ours.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"

// The value in `bytes`; nothing for a damaged file, one nested more than `maximumDepth` deep,
// one whose objects contain themselves, or one whose shared objects would expand beyond reason.
std::optional<PropertyList> readBinaryPropertyList(std::string_view bytes, std::size_t maximumDepth);

// The file for `list`, laid out as the platform lays one out (values written once and referred
// to wherever they occur); nothing, with the reason in `error`, for a value nested more than
// `maximumDepth` deep or a text that is no valid UTF-8.
std::optional<std::string> writeBinaryPropertyList(const PropertyList& list,
                                                   std::size_t maximumDepth, std::string* error);
