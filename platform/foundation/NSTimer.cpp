#include "platform/foundation/NSTimer.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/ProcessWide.h"

// The run loop's hold on the valid timers of this run of the application. When the process ends
// its timers stop, so a relaunch in the same Mac hears nothing from the previous run's timers.
struct NSTimer::Schedule {
  Schedule() = default;
  Schedule(Schedule&&) = default;
  ~Schedule() {
    auto ending = std::move(timers);
    // Stop every timer before any target is released, so that a target's teardown that
    // invalidates a timer finds it stopped already and leaves this holder alone.
    for (const auto& timer : ending) timer->valid_ = false;
    for (const auto& timer : ending) timer->stop();
  }
  std::vector<std::shared_ptr<NSTimer>> timers;
};

namespace {
struct ScheduleTag;
}

NSTimer::NSTimer(Key, double interval, bool repeats)
    : interval_(interval > 0 ? interval : 0.0001), repeats_(repeats) {}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, const id& target,
                                                                 const SEL& selector,
                                                                 const id& userInfo, bool repeats) {
  auto timer = std::make_shared<NSTimer>(Key{}, interval, repeats);
  timer->target_ = target;
  timer->selector_ = selector;
  timer->userInfo_ = userInfo;
  return schedule(std::move(timer));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                 Block block) {
  auto timer = std::make_shared<NSTimer>(Key{}, interval, repeats);
  timer->block_ = std::move(block);
  return schedule(std::move(timer));
}

std::shared_ptr<NSTimer> NSTimer::schedule(std::shared_ptr<NSTimer> timer) {
  timer->runLoop_ = &RunLoop::main();
  std::weak_ptr<NSTimer> weak = timer;
  timer->runLoopTimer_ = timer->runLoop_->scheduleTimer(
      timer->interval_, timer->repeats_ ? timer->interval_ : 0, [weak] {
        if (auto live = weak.lock()) live->fire();
      });
  processWide<ScheduleTag>([] { return Schedule(); }).timers.push_back(timer);
  return timer;
}

void NSTimer::fire() {
  if (!valid_) return;
  auto self = std::static_pointer_cast<NSTimer>(shared_from_this());
  // Copies: the callback may invalidate the timer, which releases the block and the target.
  if (block_) {
    auto block = block_;
    block(self);
  } else if (target_) {
    auto target = target_;
    target->performSelector(selector_, self);
  }
  if (!repeats_) invalidate();
}

void NSTimer::stop() {
  valid_ = false;
  if (runLoop_) runLoop_->invalidateTimer(runLoopTimer_);
  target_.reset();
  userInfo_.reset();
  block_ = nullptr;
}

void NSTimer::invalidate() {
  if (!valid_) return;
  auto self = shared_from_this();  // the schedule may hold the last reference
  stop();
  auto& timers = processWide<ScheduleTag>([] { return Schedule(); }).timers;
  std::erase_if(timers, [this](const auto& timer) { return timer.get() == this; });
}
