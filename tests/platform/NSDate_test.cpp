/*
 * Checks that dates follow the simulated Mac's clock and that ISO 8601 text converts to seconds
 * since 1970 and back. The date tests use a fixture whose run loop moves time forward, so their
 * expected values are exact sums and not readings of the real clock. The formatter tests need no
 * Mac: they give fixed strings or fixed seconds to a default formatter and compare the result with
 * literals.
 */
#include "platform/foundation/NSDate.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSISO8601DateFormatter.h"
#include "tests/support/SimulatedMac.h"

namespace {

class NSDateTest : public testing_support::SimulatedMacTest {};

TEST_F(NSDateTest, NowIsTheWallClockStartPlusTheTimeTheMacHasRun) {
  EXPECT_DOUBLE_EQ(NSDate::date().timeIntervalSince1970(), 1767603600.0);
  runLoop().runUntil(2.5);
  NSDate later = NSDate::date();
  EXPECT_DOUBLE_EQ(later.timeIntervalSince1970(), 1767603602.5);
  EXPECT_DOUBLE_EQ(later.timeIntervalSinceReferenceDate(), 1767603602.5 - 978307200.0);

  // The run loop stays at 2.5 and only the start changes, so the expected 2.5 shows that the start
  // is read again on a later call, not remembered from the first.
  mac().wallClockStart = 0;
  EXPECT_DOUBLE_EQ(NSDate::date().timeIntervalSince1970(), 2.5);
}

TEST_F(NSDateTest, DatesCompareAndMeasureByTheirTime) {
  NSDate earlier = NSDate::date();
  runLoop().runUntil(604800);
  NSDate later = NSDate::date();
  EXPECT_LT(earlier, later);
  EXPECT_EQ(later, NSDate::dateWithTimeIntervalSince1970(later.timeIntervalSince1970()));
  EXPECT_DOUBLE_EQ(later.timeIntervalSinceDate(earlier), 604800.0);
  EXPECT_DOUBLE_EQ(earlier.timeIntervalSinceDate(later), -604800.0);
  EXPECT_DOUBLE_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(0).timeIntervalSince1970(),
                   978307200.0);
}

TEST(NSISO8601DateFormatterTest, ReadsInternetDatesWithTheirZone) {
  struct Case {
    const char* text;
    // The zone offset is subtracted from the local time: 11:30 at +01:30 and 09:00 at -01:00 are
    // both 10:00 UTC, hence the same 1796119200.
    double since1970;
  } cases[] = {
      {"2026-12-01T10:00:00Z", 1796119200},
      {"2026-12-01T11:30:00+01:30", 1796119200},
      {"2026-12-01T09:00:00-01:00", 1796119200},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2000-12-31T23:59:59Z", 978307199},
      {"1970-01-01T00:00:00Z", 0},
  };
  NSISO8601DateFormatter formatter;
  for (const auto& c : cases) {
    auto date = formatter.dateFromString(c.text);
    ASSERT_TRUE(date) << c.text;
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), c.since1970) << c.text;
  }
}

TEST(NSISO8601DateFormatterTest, ReadsNothingFromOtherShapesOrImpossibleDates) {
  // The last string puts a sign in a digit's place. A general number parser would take it as the
  // year 26, so fields must be checked for digits alone.
  const char* texts[] = {
      "",
      "2026-12-01",
      "2026-12-01T10:00:00",        // no zone
      "2026-12-01 10:00:00Z",       // no T
      "2026-12-01T10:00:00.5Z",     // fractions are not in the default shape
      "2026-12-01T10:00:00Zjunk",
      "2026-12-01T10:00:00+1:00",
      "2026-12-01T10:00:00+24:00",
      "2026-1-01T10:00:00Z",
      "2026-02-29T00:00:00Z",       // not a leap year
      "2026-13-01T00:00:00Z",
      "2026-04-31T00:00:00Z",
      "2026-12-01T24:00:00Z",
      "2026-12-01T10:60:00Z",
      "2026-12-01T10:00:60Z",
      "2026-12-01t10:00:00z",
      "+026-12-01T10:00:00Z",
  };
  NSISO8601DateFormatter formatter;
  for (const char* text : texts) EXPECT_FALSE(formatter.dateFromString(text)) << text;
}

TEST(NSISO8601DateFormatterTest, WritesWholeSecondsInUTC) {
  NSISO8601DateFormatter formatter;
  EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(1796119200)),
            "2026-12-01T10:00:00Z");
  EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(1767603600.9)),
            "2026-01-05T09:00:00Z");
  // A fraction goes down to the earlier second, also before 1970: -0.5 becomes -1, where cutting
  // toward zero would give 1970-01-01T00:00:00Z.
  EXPECT_EQ(formatter.stringFromDate(NSDate::dateWithTimeIntervalSince1970(-0.5)),
            "1969-12-31T23:59:59Z");
  auto read = formatter.dateFromString("2024-02-29T23:59:59+05:00");
  ASSERT_TRUE(read);
  EXPECT_EQ(formatter.stringFromDate(*read), "2024-02-29T18:59:59Z");
}

}  // namespace
