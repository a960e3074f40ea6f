#pragma once
// Modal alerts. Buttons answer 1000, 1001, 1002, ... in the order they were added; an alert
// without buttons gets one, "OK". In the simulated Mac the user's choice is scripted on the Mac
// (the first button unless told otherwise) and noted in its record, never in the system log.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

class NSButton;

enum NSAlertStyle { NSAlertStyleWarning = 0, NSAlertStyleInformational = 1, NSAlertStyleCritical = 2 };

using NSModalResponse = long;
inline constexpr NSModalResponse NSAlertFirstButtonReturn = 1000;
inline constexpr NSModalResponse NSAlertSecondButtonReturn = 1001;
inline constexpr NSModalResponse NSAlertThirdButtonReturn = 1002;

class NSAlert : public NSObject {
 public:
  NSAlertStyle alertStyle() const { return style_; }
  void setAlertStyle(NSAlertStyle style) { style_ = style; }
  const std::string& messageText() const { return messageText_; }
  void setMessageText(std::string text) { messageText_ = std::move(text); }
  const std::string& informativeText() const { return informativeText_; }
  void setInformativeText(std::string text) { informativeText_ = std::move(text); }

  std::shared_ptr<NSButton> addButtonWithTitle(std::string title);
  const std::vector<std::shared_ptr<NSButton>>& buttons() const { return buttons_; }

  // Shows the alert until the user answers: one modal pass of the main run loop (sources and
  // main-queue blocks, no timers), then the answer.
  NSModalResponse runModal();

 private:
  NSAlertStyle style_ = NSAlertStyleWarning;
  std::string messageText_;
  std::string informativeText_;
  std::vector<std::shared_ptr<NSButton>> buttons_;
};
