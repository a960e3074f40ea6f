/*
 * Checks that the media clock starts at zero and follows the run loop, while setting the wall
 * clock moves only NSDate.
 */
#include "platform/foundation/MediaTime.h"

#include <gtest/gtest.h>

#include "platform/foundation/NSDate.h"
#include "tests/support/SimulatedMac.h"

namespace {

class MediaTimeTest : public testing_support::SimulatedMacTest {};

TEST_F(MediaTimeTest, StartsAtZeroAndRunsWithTheMacClockButNotWithTheWallClock) {
  EXPECT_DOUBLE_EQ(CACurrentMediaTime(), 0.0);
  runLoop().runUntil(0.05);
  EXPECT_DOUBLE_EQ(CACurrentMediaTime(), 0.05);
  // Setting the wall clock moves dates, never the media clock.
  mac().wallClockStart -= 3600;
  EXPECT_DOUBLE_EQ(CACurrentMediaTime(), 0.05);
  // The starting date, less the hour taken off, plus the time run.
  EXPECT_DOUBLE_EQ(NSDate::date().timeIntervalSince1970(), 1767603600.0 - 3600 + 0.05);
}

}  // namespace
