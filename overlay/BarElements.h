#pragma once
// What both bar refreshes read of Safari's window children: text attributes, and the second way
// of finding a bar, by the beginning of its description.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility/AXUIElement.h"

// The attribute's value when it is text; nothing otherwise.
std::optional<std::string> textAttribute(std::string_view attribute, const AXUIElementRef& element);

// The first element whose description begins with one of `names`, or null.
AXUIElementRef firstWithDescriptionPrefix(const std::vector<AXUIElementRef>& elements,
                                          const std::set<std::string>& names);
