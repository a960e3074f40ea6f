#pragma once
// Class operations over single accessibility elements: attribute reads, frames in screen
// coordinates, and the inspection and editing operations. Every failure gives an empty result
// (nothing, an empty list, false, zero); no error code is passed on.
//
// Screen rectangles: origin at the bottom-left corner of the first screen, y up (window and
// screen frames). Accessibility positions are top-left corners measured down from the first
// screen's top edge; frames are converted here and nowhere else.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility/AXUIElement.h"
#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"

class UIElementUtilities : public NSObject {
 public:
  UIElementUtilities() = delete;

  // The attribute's value, or nothing on any error.
  static std::optional<AXAttributeValue> valueOfAttribute(std::string_view attribute,
                                                          const AXUIElementRef& element);
  // Position and size as a screen rectangle; the zero rectangle when either is missing.
  static NSRect frameOfUIElement(const AXUIElementRef& element);
  // From the accessibility convention to a screen rectangle, by the first screen's top edge
  // (0 without screens), read at every call.
  static NSRect flippedScreenBounds(NSRect bounds);
  static NSSize sizeOfUIElement(const AXUIElementRef& element);

  static pid_t processIdentifierOfUIElement(const AXUIElementRef& element);
  static std::optional<std::vector<std::string>> attributeNamesOfUIElement(
      const AXUIElementRef& element);
  static std::optional<std::vector<std::string>> actionNamesOfUIElement(
      const AXUIElementRef& element);
  static std::optional<std::string> descriptionOfAction(std::string_view action,
                                                        const AXUIElementRef& element);
  static void performAction(std::string_view action, const AXUIElementRef& element);
  static bool canSetAttribute(std::string_view attribute, const AXUIElementRef& element);
  // Sets the attribute from text, read by the kind of its current value; an empty attribute name
  // or an unreadable current value does nothing.
  static void setStringValue(std::string_view stringValue, std::string_view attribute,
                             const AXUIElementRef& element);
  static std::optional<AXAttributeValue> parentOfUIElement(const AXUIElementRef& element);
  static std::optional<AXAttributeValue> roleOfUIElement(const AXUIElementRef& element);
  static std::optional<AXAttributeValue> titleOfUIElement(const AXUIElementRef& element);
  static bool isApplicationUIElement(const AXUIElementRef& element);
  // (x, height of the last screen containing the point − y − 1); (0, 0) when none contains it.
  static NSPoint carbonScreenPointFromCocoaScreenPoint(NSPoint point);
  // The accessibility position as it is, not converted; the zero point when missing.
  static NSPoint originOfUIElement(const AXUIElementRef& element);

  static std::string stringDescriptionOfAXValue(const AXValueRef& value, bool beingVerbose);
  static std::optional<std::string> descriptionOfValue(const std::optional<AXAttributeValue>& value,
                                                       bool beingVerbose);
  // The element's ancestors and itself, the topmost first.
  static std::vector<std::string> lineageOfUIElement(const AXUIElementRef& element);
  static std::string lineageDescriptionOfUIElement(const AXUIElementRef& element);
  static std::string stringDescriptionOfUIElement(const AXUIElementRef& element);
  static std::optional<std::string> descriptionForUIElement(const AXUIElementRef& element,
                                                            std::string_view attribute,
                                                            bool beingVerbose);
  static std::string descriptionOfAXDescriptionOfUIElement(const AXUIElementRef& element);
};
