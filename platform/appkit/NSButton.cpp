/*
 * Builds push buttons and check boxes and ties their state to clicks and bindings. A click carries
 * a check box's new state out through the value binding, while `applyBoundValue` brings bound
 * values in; bindings not handled here go on to NSControl.
 */
#include "platform/appkit/NSButton.h"

namespace {

std::shared_ptr<NSButton> makeButton(std::string title, const id& target, SEL action, NSButtonType type) {
  auto button = std::make_shared<NSButton>();
  button->setButtonType(type);
  button->setTitle(std::move(title));
  button->setTarget(target);
  button->setAction(std::move(action));
  // The size depends on type and title, so the frame comes after both. "OK" gives 14 + 28 = 42 by
  // 21 as a push button and 14 + 22 = 36 by 18 as a check box.
  button->setFrame(NSRect{{0, 0}, button->intrinsicContentSize()});
  return button;
}

}  // namespace

std::shared_ptr<NSButton> NSButton::buttonWithTitle(std::string title, const id& target, SEL action) {
  return makeButton(std::move(title), target, std::move(action), NSButtonTypeMomentaryPushIn);
}

std::shared_ptr<NSButton> NSButton::checkboxWithTitle(std::string title, const id& target, SEL action) {
  return makeButton(std::move(title), target, std::move(action), NSButtonTypeSwitch);
}

void NSButton::performClick(const id&) {
  if (!isEnabled()) return;
  if (isCheckbox()) {
    // A mixed state turns on, since only On turns off. The bound value is written before the
    // action is sent, so the action's receiver already finds it updated.
    setState(state_ == NSControlStateValueOn ? NSControlStateValueOff : NSControlStateValueOn);
    writeBoundValue(state_ == NSControlStateValueOn);
  }
  sendAction(action(), target());
}

NSSize NSButton::intrinsicContentSize() const {
  // About seven points a character in the system font; a box or a bezel beside or around it.
  CGFloat text = 7.0 * static_cast<CGFloat>(attributedTitle_.length());
  return isCheckbox() ? NSSize{text + 22, 18} : NSSize{text + 28, 21};
}

bool NSButton::acceptsBinding(const NSBindingName& binding) const {
  return binding == NSValueBinding || binding == NSTitleBinding || NSControl::acceptsBinding(binding);
}

void NSButton::applyBoundValue(const NSBindingName& binding, const KeyValue& value) {
  if (binding == NSValueBinding) {
    setState(value.boolValue() ? NSControlStateValueOn : NSControlStateValueOff);
  } else if (binding == NSTitleBinding) {
    setTitle(value.stringValue().value_or(""));
  } else {
    NSControl::applyBoundValue(binding, value);
  }
}
