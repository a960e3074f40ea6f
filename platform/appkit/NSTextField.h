#pragma once
// Text fields as labels: a line of text in a colour; bound by value, a label shows the bound
// value as text (numbers as the platform prints them, a Boolean as 1 or 0).

#include <string>

#include "platform/appkit/NSColor.h"
#include "platform/appkit/NSControl.h"

class NSTextField : public NSControl {
 public:
  using NSControl::NSControl;

  // `labelWithString:`: sized to its text.
  static std::shared_ptr<NSTextField> labelWithString(std::string text);

  const std::string& stringValue() const { return stringValue_; }
  void setStringValue(std::string text) { stringValue_ = std::move(text); }
  const NSColor& textColor() const { return textColor_; }
  void setTextColor(const NSColor& color) { textColor_ = color; }

  NSSize intrinsicContentSize() const override;

 protected:
  bool acceptsBinding(const NSBindingName& binding) const override;
  void applyBoundValue(const NSBindingName& binding, const KeyValue& value) override;

 private:
  std::string stringValue_;
  NSColor textColor_ = NSColor::labelColor();
};
