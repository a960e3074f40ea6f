#pragma once
// Buttons: push buttons and check boxes, with a plain and an attributed title and a state.

#include <string>

#include "platform/appkit/NSAttributedString.h"
#include "platform/appkit/NSControl.h"

using NSControlStateValue = long;
inline constexpr NSControlStateValue NSControlStateValueMixed = -1;
inline constexpr NSControlStateValue NSControlStateValueOff = 0;
inline constexpr NSControlStateValue NSControlStateValueOn = 1;

enum NSButtonType { NSButtonTypeSwitch = 3, NSButtonTypeMomentaryPushIn = 7 };

class NSButton : public NSControl {
 public:
  using NSControl::NSControl;

  // `buttonWithTitle:target:action:` and `checkboxWithTitle:target:action:`.
  static std::shared_ptr<NSButton> buttonWithTitle(std::string title, const id& target, SEL action);
  static std::shared_ptr<NSButton> checkboxWithTitle(std::string title, const id& target, SEL action);

  NSButtonType buttonType() const { return buttonType_; }
  void setButtonType(NSButtonType type) { buttonType_ = type; }
  bool isCheckbox() const { return buttonType_ == NSButtonTypeSwitch; }

  const std::string& title() const { return attributedTitle_.string(); }
  // Replaces the attributed title with the plain text.
  void setTitle(std::string title) { attributedTitle_ = NSAttributedString(std::move(title)); }
  const NSAttributedString& attributedTitle() const { return attributedTitle_; }
  void setAttributedTitle(const NSAttributedString& title) { attributedTitle_ = title; }

  NSControlStateValue state() const { return state_; }
  void setState(NSControlStateValue state) { state_ = state; }

  // A click by the user: a check box toggles and writes its value binding, then the action is
  // sent. Nothing happens while the button is disabled.
  void performClick(const id& sender);

  NSSize intrinsicContentSize() const override;

 protected:
  bool acceptsBinding(const NSBindingName& binding) const override;
  void applyBoundValue(const NSBindingName& binding, const KeyValue& value) override;

 private:
  NSButtonType buttonType_ = NSButtonTypeMomentaryPushIn;
  NSAttributedString attributedTitle_;
  NSControlStateValue state_ = NSControlStateValueOff;
};
