/*
 * Hands out scripted alert answers in the order they were queued, and records each alert and about
 * panel both as a note on the Mac and as a full record.
 */
#include "platform/sim/windowserver/Panels.h"

#include "platform/sim/Mac.h"

namespace sim {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

int Panels::takeAlertAnswer() {
  if (answers_.empty()) return 1;
  int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void Panels::recordAlert(AlertRecord alert) {
  std::string buttons;
  for (const auto& title : alert.buttons) buttons += (buttons.empty() ? "" : ", ") + inQuotes(title);
  // Answers count from 1, so answer 2 names buttons[1]; at() throws when no such button exists.
  mac_.note("alert " + inQuotes(alert.messageText) + " with buttons [" + buttons + "] answered " +
            inQuotes(alert.buttons.at(static_cast<std::size_t>(alert.answer - 1))));
  alerts_.push_back(std::move(alert));
}

void Panels::recordAboutPanel(AboutPanelRecord panel) {
  mac_.note("about panel " + inQuotes(panel.applicationName) + " " + inQuotes(panel.version) +
            " with credits " + inQuotes(panel.credits));
  aboutPanels_.push_back(std::move(panel));
}

}  // namespace sim
