/*
 * Reads, describes and changes attributes of accessibility elements. Attribute values are read
 * through valueOfAttribute, which turns an error into nothing; callers then choose a neutral
 * result such as a zero rectangle or false. Descriptions build on one another: descriptionOfValue
 * formats one value, the lineage walk uses it for each ancestor, and stringDescriptionOfUIElement
 * joins lineage, attributes and actions. The short value texts are also the input format of
 * setStringValue, so the patterns in both places must stay alike.
 */
#include "bridges/UIElementUtilities.h"

#include <cstdio>
#include <cstdlib>

#include "platform/appkit/NSScreen.h"

namespace {

// printf-style formatting of a few numbers into a text.
template <class... Args>
std::string format(const char* pattern, Args... args) {
  // snprintf cuts the text at 255 characters and ends it there, so a longer result is shortened
  // and does not overrun the buffer.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, args...);
  return buffer;
}

// `%@` of a value: its description, "(null)" for nothing.
std::string described(const std::optional<std::string>& text) { return text ? *text : "(null)"; }

}  // namespace

std::optional<AXAttributeValue> UIElementUtilities::valueOfAttribute(
    std::string_view attribute, const AXUIElementRef& element) {
  std::optional<AXAttributeValue> value;
  if (AXUIElementCopyAttributeValue(element, attribute, &value) != kAXErrorSuccess)
    return std::nullopt;
  return value;
}

// Position and size are two separate reads; if either fails, the whole frame is the zero rectangle
// and not a half-filled one.
NSRect UIElementUtilities::frameOfUIElement(const AXUIElementRef& element) {
  auto position = valueOfAttribute(NSAccessibilityPositionAttribute, element);
  auto size = valueOfAttribute(NSAccessibilitySizeAttribute, element);
  CGPoint origin;
  CGSize extent;
  if (!position || !size || !AXValueGetValue(position->asAXValue(), kAXValueCGPointType, &origin) ||
      !AXValueGetValue(size->asAXValue(), kAXValueCGSizeType, &extent))
    return CGRectZero;
  return flippedScreenBounds(NSRect{origin, extent});
}

// Turns a rectangle measured from the top into one measured from the bottom, or back, as the
// formula undoes itself. The height counts because the origin moves from one edge to the other:
// with a first screen 900 high, y 100 and height 200 give 900 - (100 + 200) = 600, and 600 gives
// 100 again. Without a screen the top is 0.
NSRect UIElementUtilities::flippedScreenBounds(NSRect bounds) {
  const auto screens = NSScreen::screens();
  const CGFloat top = screens.empty() ? 0 : CGRectGetMaxY(screens.front()->frame());
  bounds.origin.y = top - (bounds.origin.y + bounds.size.height);
  return bounds;
}

NSSize UIElementUtilities::sizeOfUIElement(const AXUIElementRef& element) {
  auto value = valueOfAttribute(NSAccessibilitySizeAttribute, element);
  CGSize size;
  if (!value || !AXValueGetValue(value->asAXValue(), kAXValueCGSizeType, &size)) return NSSize{};
  return size;
}

pid_t UIElementUtilities::processIdentifierOfUIElement(const AXUIElementRef& element) {
  pid_t pid = 0;
  if (AXUIElementGetPid(element, &pid) != kAXErrorSuccess) return 0;
  return pid;
}

// Nothing means that the call failed; an empty list means that the element reported no names.
std::optional<std::vector<std::string>> UIElementUtilities::attributeNamesOfUIElement(
    const AXUIElementRef& element) {
  std::vector<std::string> names;
  if (AXUIElementCopyAttributeNames(element, &names) != kAXErrorSuccess) return std::nullopt;
  return names;
}

std::optional<std::vector<std::string>> UIElementUtilities::actionNamesOfUIElement(
    const AXUIElementRef& element) {
  std::vector<std::string> names;
  if (AXUIElementCopyActionNames(element, &names) != kAXErrorSuccess) return std::nullopt;
  return names;
}

std::optional<std::string> UIElementUtilities::descriptionOfAction(std::string_view action,
                                                                   const AXUIElementRef& element) {
  std::string description;
  if (AXUIElementCopyActionDescription(element, action, &description) != kAXErrorSuccess)
    return std::nullopt;
  return description;
}

// The result code is dropped, so a caller cannot tell from here whether the action ran.
void UIElementUtilities::performAction(std::string_view action, const AXUIElementRef& element) {
  AXUIElementPerformAction(element, action);
}

// An error counts as not settable.
bool UIElementUtilities::canSetAttribute(std::string_view attribute,
                                         const AXUIElementRef& element) {
  bool settable = false;
  if (AXUIElementIsAttributeSettable(element, attribute, &settable) != kAXErrorSuccess)
    return false;
  return settable;
}

// The attribute's present value decides how the text is read, so an attribute that cannot be read
// is not written either. Structured values use the short form of stringDescriptionOfAXValue: "x=10
// y=20" sets a point, while "x=10" fills one field of two and changes nothing.
void UIElementUtilities::setStringValue(std::string_view stringValue, std::string_view attribute,
                                        const AXUIElementRef& element) {
  if (attribute.empty()) return;
  auto current = valueOfAttribute(attribute, element);
  if (!current) return;
  const std::string text(stringValue);
  std::optional<AXAttributeValue> replacement;
  if (auto value = current->asAXValue()) {
    // Only a text that gives every field is taken: half a point is no point.
    switch (AXValueGetType(value)) {
      case kAXValueCGPointType: {
        CGPoint p;
        if (std::sscanf(text.c_str(), "x=%lg y=%lg", &p.x, &p.y) == 2)
          replacement = AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGPointType, &p));
        break;
      }
      case kAXValueCGSizeType: {
        CGSize s;
        if (std::sscanf(text.c_str(), "w=%lg h=%lg", &s.width, &s.height) == 2)
          replacement = AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGSizeType, &s));
        break;
      }
      case kAXValueCGRectType: {
        CGRect r;
        if (std::sscanf(text.c_str(), "x=%lg y=%lg w=%lg h=%lg", &r.origin.x, &r.origin.y,
                        &r.size.width, &r.size.height) == 4)
          replacement = AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGRectType, &r));
        break;
      }
      case kAXValueCFRangeType: {
        CFRange r;
        if (std::sscanf(text.c_str(), "pos=%ld len=%ld", &r.location, &r.length) == 2)
          replacement = AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCFRangeType, &r));
        break;
      }
      // Leaves replacement empty, so an AX value of another type is not written.
      default:
        break;
    }
  } else if (current->isText()) {
    replacement = AXAttributeValue::fromText(text);
  } else {
    // The text's floating-point reading, 0 when it starts with no number.
    replacement = AXAttributeValue::fromNumber(std::strtod(text.c_str(), nullptr));
  }
  if (replacement) AXUIElementSetAttributeValue(element, attribute, *replacement);
}

std::optional<AXAttributeValue> UIElementUtilities::parentOfUIElement(
    const AXUIElementRef& element) {
  return valueOfAttribute(NSAccessibilityParentAttribute, element);
}

std::optional<AXAttributeValue> UIElementUtilities::roleOfUIElement(const AXUIElementRef& element) {
  return valueOfAttribute(NSAccessibilityRoleAttribute, element);
}

std::optional<AXAttributeValue> UIElementUtilities::titleOfUIElement(
    const AXUIElementRef& element) {
  return valueOfAttribute(NSAccessibilityTitleAttribute, element);
}

bool UIElementUtilities::isApplicationUIElement(const AXUIElementRef& element) {
  auto role = roleOfUIElement(element);
  return role && role->isText() && *role->asText() == NSAccessibilityApplicationRole;
}

// The loop has no break, so where frames overlap the last screen that contains the point wins. The
// 1 is taken off because rows count from 0: on a screen 900 high, y 0 becomes 899 and y 899
// becomes 0. A point on no screen gives the zero point, which can also be a real result.
NSPoint UIElementUtilities::carbonScreenPointFromCocoaScreenPoint(NSPoint point) {
  std::shared_ptr<NSScreen> found;
  for (const auto& screen : NSScreen::screens()) {
    if (NSPointInRect(point, screen->frame())) found = screen;
  }
  if (!found) return NSPoint{};
  return NSPoint{point.x, found->frame().size.height - point.y - 1};
}

// Gives the position as the element reports it, without the flip that frameOfUIElement applies.
NSPoint UIElementUtilities::originOfUIElement(const AXUIElementRef& element) {
  auto value = valueOfAttribute(NSAccessibilityPositionAttribute, element);
  CGPoint origin;
  if (!value || !AXValueGetValue(value->asAXValue(), kAXValueCGPointType, &origin))
    return NSPoint{};
  return origin;
}

// The type picks the pattern, and a value that cannot be unpacked leaves the switch for the same
// fallback text as an unknown type. %g keeps six significant digits, so 1234567 is written as
// 1.23457e+06 and loses its last digits if the text is read back.
std::string UIElementUtilities::stringDescriptionOfAXValue(const AXValueRef& value,
                                                           bool beingVerbose) {
  switch (AXValueGetType(value)) {
    case kAXValueCGPointType: {
      CGPoint p;
      if (!AXValueGetValue(value, kAXValueCGPointType, &p)) break;
      return format(beingVerbose ? "<AXPointValue x=%g y=%g>" : "x=%g y=%g", p.x, p.y);
    }
    case kAXValueCGSizeType: {
      CGSize s;
      if (!AXValueGetValue(value, kAXValueCGSizeType, &s)) break;
      return format(beingVerbose ? "<AXSizeValue w=%g h=%g>" : "w=%g h=%g", s.width, s.height);
    }
    case kAXValueCGRectType: {
      CGRect r;
      if (!AXValueGetValue(value, kAXValueCGRectType, &r)) break;
      return format(beingVerbose ? "<AXRectValue  x=%g y=%g w=%g h=%g>" : "x=%g y=%g w=%g h=%g",
                    r.origin.x, r.origin.y, r.size.width, r.size.height);
    }
    case kAXValueCFRangeType: {
      CFRange r;
      if (!AXValueGetValue(value, kAXValueCFRangeType, &r)) break;
      return format(beingVerbose ? "<AXRangeValue pos=%ld len=%ld>" : "pos=%ld len=%ld", r.location,
                    r.length);
    }
    default:
      break;
  }
  return "AXValue???";
}

// Structured values and lists are handled before elements, and plain values are left to their own
// description. An element is named by its role and, if it has one, its title in curly quotes,
// which costs further reads; without a role its own description is used. Nothing in gives nothing
// out, which callers can write as "(null)" with described.
std::optional<std::string> UIElementUtilities::descriptionOfValue(
    const std::optional<AXAttributeValue>& value, bool beingVerbose) {
  if (!value) return std::nullopt;
  if (auto axValue = value->asAXValue()) return stringDescriptionOfAXValue(axValue, beingVerbose);
  if (const auto* list = value->asList())
    return format("<array of size %lu>", static_cast<unsigned long>(list->size()));
  if (auto element = value->asElement()) {
    auto role = roleOfUIElement(element);
    if (!role) return element->description();
    auto title = titleOfUIElement(element);
    if (title) return "<" + role->description() + ": \u201C" + title->description() + "\u201D>";
    return "<" + role->description() + ">";
  }
  return value->description();
}

// Walks from the element up through its parents and puts each line at the front, so the topmost
// ancestor comes first and the element last. The walk ends when the parent cannot be read or is no
// element; a null element gives an empty list.
std::vector<std::string> UIElementUtilities::lineageOfUIElement(const AXUIElementRef& element) {
  std::vector<std::string> lineage;
  std::vector<AXUIElementRef> seen;
  for (AXUIElementRef current = element; current;) {
    // An element that is its own ancestor would make the walk endless.
    for (const auto& s : seen) {
      // CFEqual compares the elements themselves, since two reads may hand back different handles
      // for one element. On a repeat, the lines gathered so far are the result.
      if (CFEqual(s, current)) return lineage;
    }
    seen.push_back(current);
    lineage.insert(lineage.begin(),
                   described(descriptionOfValue(AXAttributeValue::fromElement(current), false)));
    auto parent = parentOfUIElement(current);
    current = parent ? parent->asElement() : nullptr;
  }
  return lineage;
}

// Each line is indented by one blank more than the line above: with three levels the indents are
// 0, 1 and 2.
std::string UIElementUtilities::lineageDescriptionOfUIElement(const AXUIElementRef& element) {
  std::string text;
  std::string indent;
  for (const auto& line : lineageOfUIElement(element)) {
    text += indent + line + "\n";
    indent += " ";
  }
  return text;
}

std::string UIElementUtilities::stringDescriptionOfUIElement(const AXUIElementRef& element) {
  std::string text = lineageDescriptionOfUIElement(element);
  auto attributes = attributeNamesOfUIElement(element);
  // A failed read and an empty list both leave the section out, heading included.
  if (attributes && !attributes->empty()) {
    text += "\nAttributes:\n";
    for (const auto& name : *attributes) {
      text += "   " + name + (canSetAttribute(name, element) ? " (W)" : "") + ":  \u201C" +
              described(descriptionForUIElement(element, name, false)) + "\u201D\n";
    }
  }
  auto actions = actionNamesOfUIElement(element);
  if (actions && !actions->empty()) {
    text += "\nActions:\n";
    for (const auto& name : *actions) {
      text += "   " + name + " - " + described(descriptionOfAction(name, element)) + "\n";
    }
  }
  return text;
}

std::optional<std::string> UIElementUtilities::descriptionForUIElement(
    const AXUIElementRef& element, std::string_view attribute, bool beingVerbose) {
  // Asking for the count spares fetching a list that may be long, and the text is the one
  // descriptionOfValue gives for a list. If the count fails, the value is read as usual.
  if (attribute == NSAccessibilityChildrenAttribute || attribute == NSAccessibilityRowsAttribute) {
    CFIndex count = 0;
    if (AXUIElementGetAttributeValueCount(element, attribute, &count) == kAXErrorSuccess)
      return format("<array of size %ld>", count);
  }
  return descriptionOfValue(valueOfAttribute(attribute, element), beingVerbose);
}

std::string UIElementUtilities::descriptionOfAXDescriptionOfUIElement(
    const AXUIElementRef& element) {
  auto value = valueOfAttribute(NSAccessibilityDescriptionAttribute, element);
  if (!value) return "No Description";
  std::string text = value->description();
  // A missing description and an empty one read the same.
  return text.empty() ? "No Description" : text;
}
