#pragma once
// The element operations the overlay walks Safari's tree with, and three name constants. Every
// read goes through UIElementUtilities::valueOfAttribute; a missing or wrong-kind value gives
// the empty result.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility/AXUIElement.h"

// Made once per process, on first use.
struct NSAccessibilityRole {
  static const std::string& tabGroup();  // "AXTabGroup"
};
struct NSAccessibilityAttributeName {
  static const std::string& childrenInNavigationOrder();  // "AXChildrenInNavigationOrder"
  static const std::string& fullscreen();                 // "AXFullScreen"
};

// The element an attribute value holds; nothing stays nothing. The value's kind is not tested:
// pass only values of attributes that hold an element.
AXUIElementRef toAXUIElement(const std::optional<AXAttributeValue>& value);

// `element[name]`.
std::optional<AXAttributeValue> subscript(const AXUIElementRef& element, std::string_view name);

// The attribute's list taken as elements; empty when it is missing or no list.
std::vector<AXUIElementRef> children(const AXUIElementRef& element);
std::vector<AXUIElementRef> childrenInNavigationOrder(const AXUIElementRef& element);
// False when "AXFullScreen" is missing or no truth value.
bool isFullscreen(const AXUIElementRef& element);

// The children of every element, in list order.
std::vector<AXUIElementRef> children(const std::vector<AXUIElementRef>& elements);
// `first(with:)`: the first element whose role is a text equal to `role`; the reads stop there.
AXUIElementRef firstWith(const std::vector<AXUIElementRef>& elements, std::string_view role);
