/*
 * Collects buttons, then runs the alert and turns the scripted answer, counted from 1, into a
 * response code.
 */
#include "platform/appkit/NSAlert.h"

#include "platform/appkit/NSButton.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/Mac.h"
#include "platform/sim/windowserver/Panels.h"

std::shared_ptr<NSButton> NSAlert::addButtonWithTitle(std::string title) {
  auto button = NSButton::buttonWithTitle(std::move(title), nullptr, "");
  buttons_.push_back(button);
  return button;
}

NSModalResponse NSAlert::runModal() {
  // The default button stays in the alert, so a second run does not add another.
  if (buttons_.empty()) addButtonWithTitle("OK");
  RunLoop::main().runModalPass();

  auto& mac = sim::Mac::current();
  auto& panels = mac.service<sim::Panels>();
  int answer = panels.takeAlertAnswer();
  // With two buttons, answer 2 returns 1001, while answer 3 is noted and becomes 1, returning
  // 1000.
  if (answer < 1 || answer > static_cast<int>(buttons_.size())) {
    mac.note("alert answer " + std::to_string(answer) + " names no button; the first one is used");
    answer = 1;
  }
  sim::AlertRecord record{style_, messageText_, informativeText_, {}, answer};
  for (const auto& button : buttons_) record.buttons.push_back(button->title());
  panels.recordAlert(std::move(record));
  return NSAlertFirstButtonReturn + answer - 1;
}
