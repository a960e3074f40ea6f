/*
 * Drives the simulated main run loop on a simulated clock and checks when work runs and in what
 * order. A small target class records the time of each run, and the tests queue timers, blocks,
 * sources and delayed selectors, then advance the loop by single passes or up to a set time. Work
 * runs when the loop is driven, so each test queues first, drives second and asserts last. The
 * expected times count from a clock that starts at zero.
 */
#include "platform/foundation/RunLoop.h"

#include <gmock/gmock.h>

#include "platform/foundation/NSObject.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing_support::SimulatedMacTest;

class Debounced : public NSObject {
 public:
  Debounced() {
    exposeSelector("refresh", [this](const id&) { runs.push_back(RunLoop::main().now()); });
  }
  void trigger(double delay) {
    // Dropping the pending request first is what merges a burst; without it three triggers would
    // leave three runs.
    cancelPreviousPerformRequestsWithTarget(*this, "refresh");
    performSelector("refresh", nullptr, delay);
  }
  std::vector<double> runs;
};

class RunLoopTest : public SimulatedMacTest {};

TEST_F(RunLoopTest, BurstOfRequestsEndsInOneRunTheDelayAfterTheLast) {
  auto target = std::make_shared<Debounced>();
  for (int i = 0; i < 3; ++i) {
    target->trigger(0.05);
    runLoop().runUntil(now() + 0.02);
  }
  runLoop().runUntil(2.0);
  ASSERT_EQ(target->runs.size(), 1u);
  // The triggers fall at 0, 0.02 and 0.04, and each cancels the one before, so the single run is
  // due at 0.04 + 0.05 = 0.09.
  EXPECT_DOUBLE_EQ(target->runs[0], 0.04 + 0.05);
}

TEST_F(RunLoopTest, CancelledRequestNeverRuns) {
  auto target = std::make_shared<Debounced>();
  target->performSelector("refresh", nullptr, 0.1);
  NSObject::cancelPreviousPerformRequestsWithTarget(*target, "refresh");
  runLoop().runUntil(1.0);
  EXPECT_TRUE(target->runs.empty());
}

// Work is queued in the reverse of the expected order, so the result shows the order of the pass
// and not that of queuing.
TEST_F(RunLoopTest, PassOrderIsTimersThenMainQueueThenSourcesAndNothingRunsInsideItsOwnPass) {
  std::vector<std::string> order;
  auto source = std::make_shared<RunLoopSource>();
  runLoop().addSource(source, kCFRunLoopCommonModes);
  source->signal([&] { order.push_back("source"); });
  runLoop().dispatchAsync([&] {
    order.push_back("block");
    runLoop().dispatchAsync([&] { order.push_back("later block"); });
  });
  runLoop().scheduleTimer(0, 0, [&] {
    order.push_back("timer");
    runLoop().scheduleTimer(0, 0, [&] { order.push_back("later timer"); });
  });
  ASSERT_TRUE(runLoop().runPass());
  EXPECT_THAT(order, ElementsAre("timer", "block", "source"));
  runLoop().runPass();
  EXPECT_THAT(order, ElementsAre("timer", "block", "source", "later timer", "later block"));
}

TEST_F(RunLoopTest, ModalPassRunsSourcesAndBlocksButNoTimers) {
  std::vector<std::string> order;
  auto common = std::make_shared<RunLoopSource>();
  auto defaultOnly = std::make_shared<RunLoopSource>();
  runLoop().addSource(common, kCFRunLoopCommonModes);
  runLoop().addSource(defaultOnly, kCFRunLoopDefaultMode);
  runLoop().scheduleTimer(0, 0, [&] { order.push_back("timer"); });
  runLoop().dispatchAsync([&] { order.push_back("block"); });
  common->signal([&] { order.push_back("common"); });
  defaultOnly->signal([&] { order.push_back("default"); });
  runLoop().runModalPass();
  // The timer and the default-mode source are held back, not lost: the ordinary pass below
  // delivers both.
  EXPECT_THAT(order, ElementsAre("block", "common"));
  runLoop().runPass();
  EXPECT_THAT(order, ElementsAre("block", "common", "timer", "default"));
}

TEST_F(RunLoopTest, DroppedSourceDeliversNothingMore) {
  int delivered = 0;
  auto source = std::make_shared<RunLoopSource>();
  runLoop().addSource(source, kCFRunLoopCommonModes);
  source->signal([&] { ++delivered; });
  // The signal is already pending here, so letting go of the source must also discard what it had
  // to deliver.
  source.reset();
  runLoop().runFor(1);
  EXPECT_EQ(delivered, 0);
}

TEST_F(RunLoopTest, RepeatingTimerFiresOnItsInterval) {
  std::vector<double> fired;
  runLoop().scheduleTimer(2.0, 2.0, [&] { fired.push_back(now()); });
  runLoop().runUntil(7.0);
  // The next firing would be at 8.0, beyond the limit, yet the clock still ends at 7.0 and not at
  // the last firing.
  EXPECT_THAT(fired, ElementsAre(2.0, 4.0, 6.0));
  EXPECT_DOUBLE_EQ(now(), 7.0);
}

}  // namespace

namespace {

class PerformRequestLifetimeTest : public testing_support::SimulatedMacTest {};

TEST_F(PerformRequestLifetimeTest, RequestsOfAnEndedRunNeverRunAndReleaseTheirTarget) {
  auto target = std::make_shared<Debounced>();
  std::weak_ptr<Debounced> watched = target;
  target->performSelector("refresh", nullptr, 1.0);
  target.reset();
  ASSERT_FALSE(watched.expired());  // the request holds its target, as the platform does
  relaunchApplication();
  EXPECT_TRUE(watched.expired());
  runLoop().runUntil(5.0);
}

}  // namespace
