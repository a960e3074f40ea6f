/*
 * Reads text attributes of accessibility elements and searches a list for the first element whose
 * description starts with a given name. Elements without a text description are passed over.
 */
#include "overlay/BarElements.h"

#include "bridges/UIElementUtilities.h"
#include "platform/accessibility/AXConstants.h"
#include "platform/foundation/CanonicalMatching.h"

std::optional<std::string> textAttribute(std::string_view attribute, const AXUIElementRef& element) {
  auto value = UIElementUtilities::valueOfAttribute(attribute, element);
  if (!value || !value->isText()) return std::nullopt;
  return *value->asText();
}

AXUIElementRef firstWithDescriptionPrefix(const std::vector<AXUIElementRef>& elements,
                                          const std::set<std::string>& names) {
  for (const auto& element : elements) {
    auto description = textAttribute(NSAccessibilityDescriptionAttribute, element);
    if (!description) continue;
    for (const auto& name : names) {
      // List order decides: an earlier element wins, whichever name it matches.
      if (canonicallyHasPrefix(*description, name)) return element;
    }
  }
  return nullptr;
}
