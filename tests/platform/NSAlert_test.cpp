/*
 * Runs modal alerts on a simulated Mac and compares the code each run returns with the entry the
 * panel service keeps for it. Answers are queued before an alert runs, as button numbers counted
 * from one; with none queued, the first button is taken. The last test checks which run loop work
 * goes on while an alert is up.
 */
#include "platform/appkit/NSAlert.h"

#include <gmock/gmock.h>

#include "platform/sim/windowserver/Panels.h"
#include "platform/sim/SystemLog.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class NSAlertTest : public testing_support::SimulatedMacTest {
 protected:
  sim::Panels& panels() { return mac().service<sim::Panels>(); }

  static NSModalResponse run(std::vector<std::string> buttons) {
    auto alert = std::make_shared<NSAlert>();
    alert->setMessageText("Want to get notified?");
    for (auto& title : buttons) alert->addButtonWithTitle(title);
    return alert->runModal();
  }
};

TEST_F(NSAlertTest, ScriptedAnswersPickButtonsInOrderAndDefaultToTheFirst) {
  struct Case {
    std::vector<std::string> buttons;
    std::optional<int> scripted;
    NSModalResponse response;
    std::vector<std::string> shown;
  };
  // Responses start at 1000 for the first button, so a scripted 2 gives 1001 and a scripted 3
  // gives 1002. An alert without added buttons still shows one.
  const Case cases[] = {
      {{}, std::nullopt, 1000, {"OK"}},
      {{"Get Newsletter", "No, Thanks"}, std::nullopt, 1000, {"Get Newsletter", "No, Thanks"}},
      {{"Get Newsletter", "No, Thanks"}, 2, 1001, {"Get Newsletter", "No, Thanks"}},
      {{"A", "B", "C"}, 3, 1002, {"A", "B", "C"}},
      // An answer that names no button falls back to the first.
      {{"A", "B"}, 5, 1000, {"A", "B"}},
  };
  for (const auto& c : cases) {
    // Queued before the run, because runModal() returns only once the alert is answered. The cases
    // share one Mac, so an answer left unused would be taken by a later case.
    if (c.scripted) panels().queueAlertAnswer(*c.scripted);
    EXPECT_EQ(run(c.buttons), c.response);
    EXPECT_EQ(panels().alerts().back().buttons, c.shown);
  }
  EXPECT_EQ(panels().alerts().size(), 5u);
}

TEST_F(NSAlertTest, AnswerIsNotedInTheMacsRecordAndNeverInTheSystemLog) {
  panels().queueAlertAnswer(2);
  auto alert = std::make_shared<NSAlert>();
  alert->setAlertStyle(NSAlertStyleCritical);
  alert->setMessageText("On macOS Mojave and later ...");
  alert->setInformativeText("Tablanternworks will now quit.");
  alert->addButtonWithTitle("Quit");
  alert->addButtonWithTitle("Stay");
  EXPECT_EQ(alert->runModal(), NSAlertSecondButtonReturn);

  const auto& record = panels().alerts().back();
  EXPECT_EQ(record.style, NSAlertStyleCritical);
  EXPECT_EQ(record.informativeText, "Tablanternworks will now quit.");
  EXPECT_EQ(record.answer, 2);
  ASSERT_FALSE(mac().record().empty());
  EXPECT_THAT(mac().record().back(), HasSubstr("\"On macOS Mojave and later ...\""));
  EXPECT_THAT(mac().record().back(), HasSubstr("answered \"Stay\""));
  EXPECT_TRUE(mac().service<sim::SystemLog>().messages().empty());
}

TEST_F(NSAlertTest, ModalRunServesTheMainQueueButNoTimers) {
  std::vector<std::string> ran;
  runLoop().dispatchAsync([&] { ran.push_back("block"); });
  runLoop().scheduleTimer(0, 0, [&] { ran.push_back("timer"); });
  // Both pieces of work are ready before the alert opens, yet only the block runs inside the modal
  // loop. The timer waits for runReady().
  run({});
  EXPECT_THAT(ran, ElementsAre("block"));
  runLoop().runReady();
  EXPECT_THAT(ran, ElementsAre("block", "timer"));
}

}  // namespace
