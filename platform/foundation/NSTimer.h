#pragma once
// Timers of the main run loop, in its default mode only (a modal run fires none). A scheduled
// timer is kept by the run loop until it is invalidated, a one-shot timer until it has fired; the
// timers of a run of the application end with it.

#include <functional>
#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/RunLoop.h"

class NSTimer final : public NSObject {
  struct Key {};

 public:
  using Block = std::function<void(const std::shared_ptr<NSTimer>& timer)>;

  // `scheduledTimerWithTimeInterval:target:selector:userInfo:repeats:`: the target's exposed
  // selector is performed with the timer as its object. The timer retains the target and the
  // user information until it is invalidated. An interval of 0 or less is 0.1 milliseconds.
  static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, const id& target,
                                                                 const SEL& selector,
                                                                 const id& userInfo, bool repeats);
  // `scheduledTimer(withTimeInterval:repeats:block:)`.
  static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                 Block block);

  // Stops the timer for good and releases its target, user information and block.
  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }
  const id& userInfo() const { return userInfo_; }

  NSTimer(Key, double interval, bool repeats);

 private:
  struct Schedule;
  static std::shared_ptr<NSTimer> schedule(std::shared_ptr<NSTimer> timer);
  void fire();
  void stop();

  double interval_;
  bool repeats_;
  bool valid_ = true;
  id target_;
  SEL selector_;
  id userInfo_;
  Block block_;
  RunLoop* runLoop_ = nullptr;
  RunLoop::TimerID runLoopTimer_ = 0;
};
