/*
 * Turns a string into a label's size and a bound value into a label's text. The text lives in one
 * string that both paths write through setStringValue, and the size is reckoned from its length on
 * request.
 */
#include "platform/appkit/NSTextField.h"

#include "platform/appkit/NSAttributedString.h"
#include "platform/foundation/DoubleDescription.h"

std::shared_ptr<NSTextField> NSTextField::labelWithString(std::string text) {
  auto label = std::make_shared<NSTextField>();
  label->setStringValue(std::move(text));
  // Measured once the text is in place: a length of 4 gives 7 * 4 + 4 = 32 points by 17. A later
  // setStringValue leaves this frame as it is.
  label->setFrame(NSRect{{0, 0}, label->intrinsicContentSize()});
  return label;
}

NSSize NSTextField::intrinsicContentSize() const {
  // About seven points a character in the system font, as buttons reckon it.
  return {7.0 * static_cast<CGFloat>(NSAttributedString(stringValue_).length()) + 4, 17};
}

bool NSTextField::acceptsBinding(const NSBindingName& binding) const {
  return binding == NSValueBinding || NSControl::acceptsBinding(binding);
}

void NSTextField::applyBoundValue(const NSBindingName& binding, const KeyValue& value) {
  if (binding != NSValueBinding) {
    NSControl::applyBoundValue(binding, value);
    return;
  }
  struct Visitor {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool v) const { return v ? "1" : "0"; }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return doubleDescription(v); }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(const id& v) const { return v->description(); }
  };
  // No value shows as empty text.
  setStringValue(std::visit(Visitor{}, value.storage()));
}
