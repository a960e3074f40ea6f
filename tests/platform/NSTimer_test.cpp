/*
 * Runs timers against the simulated clock: a test schedules one, moves the run loop to a chosen
 * second and reads when the selector or block ran. No real time has to pass, so a 900 second
 * interval costs nothing and fire times can be compared exactly. Weak pointers and use counts show
 * when a timer lets go of what it holds.
 */
#include "platform/foundation/NSTimer.h"

#include <gmock/gmock.h>

#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A timer target that records when, and with which timer, its selector ran.
class Ticker : public NSObject {
 public:
  Ticker() {
    exposeSelector("stillRunning", [this](const id& object) {
      times.push_back(RunLoop::main().now());
      // The timer is expected to pass itself; an object of another class would be stored as null
      // and fail the comparison.
      timers.push_back(std::dynamic_pointer_cast<NSTimer>(object));
    });
  }
  std::vector<double> times;
  std::vector<std::shared_ptr<NSTimer>> timers;
};

class NSTimerTest : public testing_support::SimulatedMacTest {};

TEST_F(NSTimerTest, RepeatingTimerPerformsTheTargetsSelectorWithItselfOnItsInterval) {
  auto ticker = std::make_shared<Ticker>();
  auto info = std::make_shared<NSObject>();
  auto timer = NSTimer::scheduledTimerWithTimeInterval(900, ticker, "stillRunning", info, true);
  runLoop().runUntil(2000);
  // Starting from 0, the ticks fall at 900 and 1800; the next, at 2700, lies beyond 2000.
  EXPECT_THAT(ticker->times, ElementsAre(900.0, 1800.0));
  EXPECT_THAT(ticker->timers, ElementsAre(timer, timer));
  EXPECT_EQ(timer->userInfo(), info);
  EXPECT_TRUE(timer->isValid());
}

TEST_F(NSTimerTest, OneShotTimerFiresOnceThenIsInvalidAndReleasesItsTarget) {
  auto ticker = std::make_shared<Ticker>();
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1.5, ticker, "stillRunning", nullptr, false);
  EXPECT_EQ(ticker.use_count(), 2);  // the timer retains its target
  runLoop().runUntil(10);
  EXPECT_THAT(ticker->times, ElementsAre(1.5));
  EXPECT_FALSE(timer->isValid());
  EXPECT_EQ(ticker.use_count(), 1);
}

TEST_F(NSTimerTest, InvalidatedTimerNeverFiresAndReleasesWhatItHeld) {
  auto ticker = std::make_shared<Ticker>();
  auto info = std::make_shared<NSObject>();
  std::weak_ptr<Ticker> watchTarget = ticker;
  std::weak_ptr<NSObject> watchInfo = info;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(1, ticker, "stillRunning", info, true);
  std::weak_ptr<NSTimer> watchTimer = timer;
  // With the test's own references gone the timer is the last holder, so the weak pointers expire
  // only if invalidate() releases both objects.
  ticker.reset();
  info.reset();
  timer->invalidate();
  // A second call must change nothing.
  timer->invalidate();
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(watchTarget.expired());
  EXPECT_TRUE(watchInfo.expired());
  timer.reset();
  EXPECT_TRUE(watchTimer.expired());  // the run loop lets go of it too
  runLoop().runUntil(5);
}

TEST_F(NSTimerTest, BlockTimerMayInvalidateItselfAndANonPositiveIntervalIsATenthOfAMillisecond) {
  std::vector<double> fired;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(0, true, [&](const std::shared_ptr<NSTimer>& t) {
    fired.push_back(now());
    // Stops the repeats after the third firing, though one second would leave room for about
    // 10000.
    if (fired.size() == 3) t->invalidate();
  });
  EXPECT_DOUBLE_EQ(timer->timeInterval(), 0.0001);
  runLoop().runUntil(1);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_NEAR(fired[2], 0.0003, 1e-12);
  EXPECT_FALSE(timer->isValid());
}

TEST_F(NSTimerTest, NoTimerFiresDuringAModalRun) {
  int fired = 0;
  NSTimer::scheduledTimerWithTimeInterval(0.1, false, [&](const auto&) { ++fired; });
  // Moves the clock past the due time without turning the loop, so the timer is already overdue
  // when the modal passes begin and has to wait for the ordinary pass after them.
  mac().clock().advanceBy(1);
  while (runLoop().runModalPass()) {
  }
  EXPECT_EQ(fired, 0);
  runLoop().runReady();
  EXPECT_EQ(fired, 1);
}

TEST_F(NSTimerTest, TimersEndWithTheApplicationsProcess) {
  auto ticker = std::make_shared<Ticker>();
  std::weak_ptr<Ticker> watch = ticker;
  auto timer = NSTimer::scheduledTimerWithTimeInterval(900, ticker, "stillRunning", nullptr, true);
  ticker.reset();
  relaunchApplication();
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(watch.expired());
  runLoop().runUntil(3000);
  EXPECT_FALSE(runLoop().nextDueTime());  // nothing of the previous run is left in the loop

  auto next = std::make_shared<Ticker>();
  auto fresh = NSTimer::scheduledTimerWithTimeInterval(900, next, "stillRunning", nullptr, true);
  runLoop().runFor(900);
  // The relaunch does not set the clock back: the loop stands at 3000, so a 900 second timer fires
  // at 3900.
  EXPECT_THAT(next->times, ElementsAre(3900.0));
  EXPECT_THAT(next->timers, ElementsAre(fresh));
}

}  // namespace
