/*
 * Builds attribute values of one kind each and reads them back without converting between kinds.
 * The factories put their argument into a variant, the accessors answer only for the kind held,
 * and description tries the accessors in turn to print whatever is there.
 */
#include "platform/accessibility/AXAttributeValue.h"

#include <charconv>
#include <cmath>

#include "platform/accessibility/AXUIElement.h"

AXAttributeValue AXAttributeValue::fromText(std::string text) {
  return AXAttributeValue(std::move(text));
}
AXAttributeValue AXAttributeValue::fromNumber(double number) {
  // The wrapper keeps numbers and Booleans apart in the variant, so asNumber gives nothing for a
  // Boolean.
  return AXAttributeValue(Number{number});
}
AXAttributeValue AXAttributeValue::fromBoolean(bool boolean) {
  return AXAttributeValue(Storage(boolean));
}
AXAttributeValue AXAttributeValue::fromList(List list) {
  // The list is constant once stored, which lets copies share it without seeing changes.
  return AXAttributeValue(std::make_shared<const List>(std::move(list)));
}
AXAttributeValue AXAttributeValue::fromElements(const std::vector<AXUIElementRef>& elements) {
  List list;
  list.reserve(elements.size());
  for (const auto& e : elements) list.push_back(fromElement(e));
  return fromList(std::move(list));
}
AXAttributeValue AXAttributeValue::fromElement(AXUIElementRef element) {
  return AXAttributeValue(std::move(element));
}
AXAttributeValue AXAttributeValue::fromAXValue(AXValueRef value) {
  return AXAttributeValue(std::move(value));
}

std::optional<double> AXAttributeValue::asNumber() const {
  if (const auto* n = std::get_if<Number>(&value_)) return n->value;
  return std::nullopt;
}

std::optional<bool> AXAttributeValue::asBoolean() const {
  if (const auto* b = std::get_if<bool>(&value_)) return *b;
  return std::nullopt;
}

// The pointer is borrowed: it stays valid only while some copy of the value still holds the list.
const AXAttributeValue::List* AXAttributeValue::asList() const {
  const auto* list = std::get_if<std::shared_ptr<const List>>(&value_);
  return list ? list->get() : nullptr;
}

AXUIElementRef AXAttributeValue::asElement() const {
  const auto* element = std::get_if<AXUIElementRef>(&value_);
  return element ? *element : nullptr;
}

AXValueRef AXAttributeValue::asAXValue() const {
  const auto* value = std::get_if<AXValueRef>(&value_);
  return value ? *value : nullptr;
}

std::string AXAttributeValue::description() const {
  if (const auto* text = asText()) return *text;
  if (auto number = asNumber()) {
    char buffer[64];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // double, so 16.0 becomes "16". That fits easily in 64 characters.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *number);
    return error == std::errc() ? std::string(buffer, end) : std::string();
  }
  if (auto boolean = asBoolean()) return *boolean ? "1" : "0";
  if (const auto* list = asList()) {
    if (list->empty()) return "(\n)";
    std::string text = "(\n";
    for (std::size_t i = 0; i < list->size(); ++i) {
      // The number 1 and the text "a" give "(", "    1,", "    a" and ")" on four lines. The inner
      // lines of a nested list get no further indentation.
      text += "    " + (*list)[i].description() + (i + 1 < list->size() ? ",\n" : "\n");
    }
    return text + ")";
  }
  // A null element or accessibility value fails its test and ends as "(null)".
  if (auto element = asElement()) return element->description();
  if (auto value = asAXValue()) return value->description();
  return "(null)";
}
