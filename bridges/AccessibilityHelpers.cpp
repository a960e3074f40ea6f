/*
 * Reads single attributes and lists of elements from the accessibility tree and builds small
 * searches on top of them. The list readers go through elementList, the single reads through
 * subscript. Failures end in an empty list, a null element or false, so calls can be chained
 * without checks between them.
 */
#include "bridges/AccessibilityHelpers.h"

#include "bridges/UIElementUtilities.h"

namespace {

// Entries that are no elements stay in the list as null handles, which every call treats as
// an element that is gone.
std::vector<AXUIElementRef> elementList(const AXUIElementRef& element, std::string_view attribute) {
  auto value = UIElementUtilities::valueOfAttribute(attribute, element);
  // The pointer reaches into value, which must stay alive until the loop is done.
  const auto* list = value ? value->asList() : nullptr;
  if (!list) return {};
  std::vector<AXUIElementRef> result;
  result.reserve(list->size());
  for (const auto& entry : *list) result.push_back(entry.asElement());
  return result;
}

}  // namespace

const std::string& NSAccessibilityRole::tabGroup() {
  static const std::string name = "AXTabGroup";
  return name;
}

const std::string& NSAccessibilityAttributeName::childrenInNavigationOrder() {
  static const std::string name = "AXChildrenInNavigationOrder";
  return name;
}

const std::string& NSAccessibilityAttributeName::fullscreen() {
  static const std::string name = "AXFullScreen";
  return name;
}

AXUIElementRef toAXUIElement(const std::optional<AXAttributeValue>& value) {
  return value ? value->asElement() : nullptr;
}

std::optional<AXAttributeValue> subscript(const AXUIElementRef& element, std::string_view name) {
  return UIElementUtilities::valueOfAttribute(name, element);
}

std::vector<AXUIElementRef> children(const AXUIElementRef& element) {
  return elementList(element, NSAccessibilityChildrenAttribute);
}

std::vector<AXUIElementRef> childrenInNavigationOrder(const AXUIElementRef& element) {
  return elementList(element, NSAccessibilityAttributeName::childrenInNavigationOrder());
}

bool isFullscreen(const AXUIElementRef& element) {
  auto value = subscript(element, NSAccessibilityAttributeName::fullscreen());
  // Two steps can fail, the read and the conversion; both leave flag empty.
  auto flag = value ? value->asBoolean() : std::nullopt;
  return flag.value_or(false);
}

std::vector<AXUIElementRef> children(const std::vector<AXUIElementRef>& elements) {
  std::vector<AXUIElementRef> result;
  for (const auto& element : elements) {
    // Goes down one level only; an element listed twice gives its children twice.
    auto own = children(element);
    result.insert(result.end(), own.begin(), own.end());
  }
  return result;
}

AXUIElementRef firstWith(const std::vector<AXUIElementRef>& elements, std::string_view role) {
  for (const auto& element : elements) {
    auto value = subscript(element, NSAccessibilityRoleAttribute);
    // The kind is tested first because the result of asText is dereferenced. Elements whose role
    // cannot be read are passed over, and null means that none matched.
    if (value && value->isText() && *value->asText() == role) return element;
  }
  return nullptr;
}
