#pragma once
// The main run loop of the simulated Mac: timers, perform-after-delay requests, main-queue blocks
// and sources (accessibility observers, event taps), driven by the Mac's clock.
//
// One pass runs, in this order: the timers and perform requests that are due (by due time, ties
// in the order they were made), then the main-queue blocks queued before the pass began, then the
// source callbacks pending before the pass began, one callback per notification or event.
// Anything queued during a pass, a delay of 0 included, runs on a later pass. Timers and perform
// requests run in the default mode only; a modal run (an alert) runs sources in the common modes
// and main-queue blocks.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {
class Clock;
}

using CFRunLoopMode = std::string_view;
inline constexpr CFRunLoopMode kCFRunLoopDefaultMode = "kCFRunLoopDefaultMode";
inline constexpr CFRunLoopMode kCFRunLoopCommonModes = "kCFRunLoopCommonModes";

// A source of callbacks. Its owner (an observer, a tap) signals one callback per notification or
// event; the run loop holds sources weakly, so a source whose owner is gone delivers nothing more.
class RunLoopSource {
 public:
  void signal(std::function<void()> callback);
  // Drops what is pending and stops delivery for good.
  void invalidate();
  bool isValid() const { return valid_; }
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  friend class RunLoop;
  struct Item {
    std::uint64_t sequence;
    std::function<void()> callback;
  };
  std::deque<Item> pending_;
  bool valid_ = true;
};

class RunLoop {
 public:
  using Block = std::function<void()>;
  using TimerID = std::uint64_t;

  explicit RunLoop(sim::Clock& clock);
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The current Mac's main run loop.
  static RunLoop& main();

  double now() const;

  // A timer firing `delay` seconds from now, then every `repeatInterval` seconds when that is
  // above 0. Timers run in the default mode only.
  TimerID scheduleTimer(double delay, double repeatInterval, Block block);
  void invalidateTimer(TimerID timer);
  bool isTimerValid(TimerID timer) const;

  // Perform-after-delay requests, named by target and selector so they can be cancelled.
  // `owner` names the run of the application that made the request (see cancelOwnedBy).
  void performRequest(const void* target, std::string selector, const void* object, double delay,
                      Block block, const void* owner = nullptr);
  // Drops every pending request of one owner, for a process that has ended.
  std::size_t cancelOwnedBy(const void* owner);
  // Cancels every pending request of `selector` on `target` with that object; returns how many.
  std::size_t cancelPerformRequests(const void* target, std::string_view selector,
                                    const void* object);
  // Due times of the pending requests of `selector` on `target`, in due order (for tests).
  std::vector<double> pendingPerformTimes(const void* target, std::string_view selector) const;

  // The main queue: FIFO, never run inside the call that queued the block.
  void dispatchAsync(Block block);

  void addSource(const std::shared_ptr<RunLoopSource>& source, CFRunLoopMode mode);
  void removeSource(const std::shared_ptr<RunLoopSource>& source);
  bool containsSource(const std::shared_ptr<RunLoopSource>& source) const;

  // One pass; false when nothing was ready.
  bool runPass();
  // One pass of a modal run: sources in the common modes and main-queue blocks only.
  bool runModalPass();
  // Runs passes, moving the clock to each next due item, until `time`; the clock ends at `time`.
  void runUntil(double time);
  void runFor(double seconds);
  // Runs every pass that is ready now without moving the clock.
  void runReady();
  // The due time of the earliest pending timer or request.
  std::optional<double> nextDueTime() const;

 private:
  struct Timer {
    TimerID id;
    std::uint64_t sequence;
    double due;
    double repeatInterval;
    Block block;
    // perform requests only
    const void* target = nullptr;
    std::string selector;
    const void* object = nullptr;
    const void* owner = nullptr;
    bool isPerformRequest = false;
  };
  struct ScheduledSource {
    std::weak_ptr<RunLoopSource> source;
    bool commonModes;
  };

  bool runPassIn(bool modal);
  // Removes the matching timers; they are destroyed after the list is consistent again, since
  // dropping a block may release objects whose teardown calls back into the loop.
  template <class Match>
  std::size_t removeTimers(Match match);
  bool readyNow(bool modal) const;
  Timer* findTimer(TimerID id);

  sim::Clock& clock_;
  std::vector<Timer> timers_;
  std::deque<std::pair<std::uint64_t, Block>> mainQueue_;
  std::vector<ScheduledSource> sources_;
  TimerID nextTimer_ = 1;
};

// Hands out the ordering numbers shared by every queue of the loop.
std::uint64_t nextRunLoopSequence();
