#pragma once
// The value of an accessibility attribute: a text, a number, a Boolean, a list, an element or an
// accessibility value (point, size, rectangle, range). Copies share what they hold.

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/accessibility/AXValue.h"

class AXUIElement;
using AXUIElementRef = std::shared_ptr<AXUIElement>;

class AXAttributeValue {
 public:
  using List = std::vector<AXAttributeValue>;

  static AXAttributeValue fromText(std::string text);
  static AXAttributeValue fromNumber(double number);
  static AXAttributeValue fromBoolean(bool boolean);
  static AXAttributeValue fromList(List list);
  static AXAttributeValue fromElements(const std::vector<AXUIElementRef>& elements);
  static AXAttributeValue fromElement(AXUIElementRef element);
  static AXAttributeValue fromAXValue(AXValueRef value);

  bool isText() const { return std::holds_alternative<std::string>(value_); }
  bool isNumber() const { return std::holds_alternative<Number>(value_); }
  bool isBoolean() const { return std::holds_alternative<bool>(value_); }
  bool isList() const { return std::holds_alternative<std::shared_ptr<const List>>(value_); }
  bool isElement() const { return std::holds_alternative<AXUIElementRef>(value_); }
  bool isAXValue() const { return std::holds_alternative<AXValueRef>(value_); }

  // Each gives the value when it is of that kind, and nothing (null) otherwise.
  const std::string* asText() const { return std::get_if<std::string>(&value_); }
  std::optional<double> asNumber() const;
  std::optional<bool> asBoolean() const;
  const List* asList() const;
  AXUIElementRef asElement() const;
  AXValueRef asAXValue() const;

  // The platform's description of the object: a text is itself, a number prints as a number
  // ("16", "0.5"), a Boolean as "1" or "0", a list in parentheses one entry a line.
  std::string description() const;

 private:
  struct Number {
    double value;
  };
  using Storage = std::variant<std::string, Number, bool, std::shared_ptr<const List>,
                               AXUIElementRef, AXValueRef>;
  explicit AXAttributeValue(Storage value) : value_(std::move(value)) {}
  Storage value_;
};
