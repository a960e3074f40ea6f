/*
 * Checks the lines that NSLog adds to the simulated Mac's system log: their time stamp, process
 * name and number, and message text. The fixture's run loop sets the clock, and the tests read
 * back either whole lines or the messages alone. The log lives with the Mac, so it outlasts a
 * relaunch of the application, and it keeps a bounded number of recent entries.
 */
#include "platform/foundation/NSLog.h"

#include <gmock/gmock.h>

#include "platform/sim/SystemLog.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

class NSLogTest : public testing_support::SimulatedMacTest {
 protected:
  sim::SystemLog& systemLog() { return mac().service<sim::SystemLog>(); }
  // Looked up on each call, so after a relaunch it gives the new process; a test that needs the
  // old number must save it first.
  std::string pid() { return std::to_string(mac().processes().thisApplication()->pid); }
};

TEST_F(NSLogTest, OneLineInThePlatformsShape) {
  runLoop().runUntil(0.123);
  NSLog("%@", "refreshTabFavicons start 0.123");
  ASSERT_EQ(systemLog().lines().size(), 1u);
  EXPECT_THAT(systemLog().lines()[0],
              MatchesRegex("2026-01-05 09:00:00\\.123 Tablanternworks\\[" + pid() +
                           ":[0-9]+\\] refreshTabFavicons start 0\\.123"));
  EXPECT_THAT(systemLog().messages(), ElementsAre("refreshTabFavicons start 0.123"));
}

TEST_F(NSLogTest, TimeHasMillisecondsCutNotRounded) {
  struct Case {
    // Seconds since the start at 09:00 on 5 January, in ascending order because one clock runs
    // through all cases. 26 days and 15 hours later is midnight on 1 February. Rounding would turn
    // 59.9996 into 09:01:00.000.
    double clock;
    const char* stamp;
  } cases[] = {
      {1.9999, "2026-01-05 09:00:01.999 "},
      {59.9996, "2026-01-05 09:00:59.999 "},
      {60.0, "2026-01-05 09:01:00.000 "},
      {86400 * 26 + 15 * 3600 + 0.5, "2026-02-01 00:00:00.500 "},
  };
  for (const auto& c : cases) {
    runLoop().runUntil(c.clock);
    NSLog("%@", "tick");
    EXPECT_THAT(systemLog().lines().back(), testing::StartsWith(c.stamp)) << c.clock;
  }
}

TEST_F(NSLogTest, MessageIsNeverAFormatAndIsKeptWhole) {
  const std::string message = "100% of %@ and %d tabs\nsecond line\n";
  NSLog("%@", message);
  EXPECT_THAT(systemLog().messages(), ElementsAre(message));
  EXPECT_THAT(systemLog().lines()[0], testing::EndsWith("] " + message));
}

TEST_F(NSLogTest, LinesGoToStandardErrorOnlyWhenTheHostAsks) {
  testing::internal::CaptureStderr();
  NSLog("%@", "quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  systemLog().writesToStandardError = true;
  testing::internal::CaptureStderr();
  NSLog("%@", "two\nlines");
  // The added newline ends the entry; the one inside the message is passed on as it is.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), systemLog().lines().back() + "\n");
  EXPECT_THAT(systemLog().messages(), ElementsAre("quiet", "two\nlines"));
}

TEST_F(NSLogTest, TheLogBelongsToTheMacAndEachLaunchSignsWithItsOwnProcess) {
  NSLog("%@", "first run");
  const std::string firstPid = pid();
  relaunchApplication();
  NSLog("%@", "second run");
  EXPECT_THAT(systemLog().messages(), ElementsAre("first run", "second run"));
  EXPECT_THAT(systemLog().lines()[0], testing::HasSubstr("Tablanternworks[" + firstPid + ":"));
  EXPECT_THAT(systemLog().lines()[1], testing::HasSubstr("Tablanternworks[" + pid() + ":"));
  EXPECT_NE(firstPid, pid());
}

}  // namespace

// A long run's log and the Mac's record keep their latest entries, in order, and stay bounded.
TEST_F(NSLogTest, ALongRunKeepsTheLatestEntriesAndStaysBounded) {
  const std::size_t kept = sim::SystemLog::kKeptMessages;
  // Several times the kept number forces repeated trimming, and the extra 3 avoids ending on an
  // exact multiple.
  const std::size_t written = 5 * kept + 3;
  for (std::size_t i = 0; i < written; ++i) {
    NSLog("%@", std::to_string(i));
    mac().note("note " + std::to_string(i));
  }
  const auto& messages = systemLog().messages();
  ASSERT_GE(messages.size(), kept);
  ASSERT_LE(messages.size(), 2 * kept);
  ASSERT_EQ(systemLog().lines().size(), messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // The survivors must be the last ones without a gap: if 53 were written and 13 remain, entry 0
    // is "40" and entry 12 is "52".
    ASSERT_EQ(messages[i], std::to_string(written - messages.size() + i));
  }
  EXPECT_THAT(systemLog().lines().back(), testing::EndsWith(" " + std::to_string(written - 1)));

  const auto& record = mac().record();
  ASSERT_GE(record.size(), sim::Mac::kKeptNotes);
  ASSERT_LE(record.size(), 2 * sim::Mac::kKeptNotes);
  EXPECT_EQ(record.back(), "note " + std::to_string(written - 1));
}
