/*
 * Checks that usage reports keep full counts per event name while the list of events itself is
 * capped at kKeptEvents. The tests log events by name with a delivered flag, then compare the
 * counts with what the list still holds.
 */
#include "platform/sim/services/UsageReports.h"

#include <gtest/gtest.h>

#include "tests/support/SimulatedMac.h"

namespace {

class UsageReportsTest : public testing_support::SimulatedMacTest {
 protected:
  sim::UsageReports& reports() { return mac().service<sim::UsageReports>(); }
  void log(const std::string& name, bool delivered) { reports().recordEvent({1, name, std::nullopt, delivered}); }
};

TEST_F(UsageReportsTest, ALongRunKeepsItsCountsAndOnlyTheLatestEvents) {
  // Days of a quarter-hourly timer, and a few others in between.
  const std::size_t ticks = 3 * sim::UsageReports::kKeptEvents;
  for (std::size_t i = 0; i < ticks; ++i) {
    log("tick", i % 3 != 0);
    if (i % 100 == 0) log("other", true);
  }
  log("last", true);

  EXPECT_EQ(reports().loggedCount("tick"), ticks);
  EXPECT_EQ(reports().deliveredCount("tick"), ticks - ticks / 3);
  // "other" is logged at 0, 100, 200 and so on, so this count is exact only while `ticks` is a
  // multiple of 100.
  EXPECT_EQ(reports().loggedCount("other"), ticks / 100);
  EXPECT_EQ(reports().deliveredCount("never"), 0u);
  ASSERT_EQ(reports().events().size(), sim::UsageReports::kKeptEvents);
  // The newest events are the ones kept, in order.
  EXPECT_EQ(reports().events().back().name, "last");
  EXPECT_EQ(reports().delivered("last").size(), 1u);
  // delivered() searches only the kept events, and some of those are undelivered ticks or have
  // other names.
  EXPECT_LT(reports().delivered("tick").size(), sim::UsageReports::kKeptEvents);
}

TEST_F(UsageReportsTest, AShortRunKeepsEveryEvent) {
  log("a", false);
  log("b", true);
  ASSERT_EQ(reports().events().size(), 2u);
  EXPECT_EQ(reports().events()[0].name, "a");
  EXPECT_FALSE(reports().events()[0].delivered);
  EXPECT_EQ(reports().loggedCount("a"), 1u);
  EXPECT_EQ(reports().deliveredCount("a"), 0u);
  EXPECT_EQ(reports().deliveredCount("b"), 1u);
}

}  // namespace
