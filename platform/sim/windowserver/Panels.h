#pragma once
// Modal panels of the simulated Mac: the answers scripted for the application's next alerts,
// and what every alert and about panel showed.

#include <deque>
#include <string>
#include <vector>

namespace sim {

class Mac;

struct AlertRecord {
  long style = 0;  // NSAlertStyle
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;
  int answer = 1;  // the button chosen, counted from 1
};

struct AboutPanelRecord {
  std::string applicationName;
  std::string version;  // as the panel writes it: "Version 1.0 (1)"
  std::string credits;  // the credits' text, or empty
  std::vector<std::string> creditsLinks;  // the credits' link targets, in text order
};

class Panels {
 public:
  explicit Panels(Mac& mac) : mac_(mac) {}

  // The button (counted from 1) that the next alert not yet answered gets.
  void queueAlertAnswer(int button) { answers_.push_back(button); }
  // The next scripted answer, or the first button when none is queued.
  int takeAlertAnswer();

  void recordAlert(AlertRecord alert);
  void recordAboutPanel(AboutPanelRecord panel);
  const std::vector<AlertRecord>& alerts() const { return alerts_; }
  const std::vector<AboutPanelRecord>& aboutPanels() const { return aboutPanels_; }

 private:
  Mac& mac_;
  std::deque<int> answers_;
  std::vector<AlertRecord> alerts_;
  std::vector<AboutPanelRecord> aboutPanels_;
};

}  // namespace sim
