/*
 * Runs timers, perform requests, main-queue blocks and source callbacks in passes over a simulated
 * clock. Each queued item takes a number from one shared counter, and a pass takes a number too,
 * as its boundary: what is numbered above it waits for a later pass. Callbacks may add or cancel
 * work while a pass runs, so the pass notes identifiers first and looks each item up again before
 * running it. runUntil alternates between draining what is ready and moving the clock to the next
 * due time.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>

#include "platform/sim/Mac.h"

// The counter is shared by all loops and sources, so numbers from different queues can be compared
// directly.
std::uint64_t nextRunLoopSequence() {
  static std::atomic<std::uint64_t> sequence{1};
  return sequence++;
}

// Callbacks gather even before the source is added to a loop, and wait there until a pass takes
// them.
void RunLoopSource::signal(std::function<void()> callback) {
  if (!valid_) return;
  pending_.push_back({nextRunLoopSequence(), std::move(callback)});
}

void RunLoopSource::invalidate() {
  // Cleared first, so a signal made while the pending callbacks are being destroyed adds nothing.
  valid_ = false;
  pending_.clear();
}

RunLoop::RunLoop(sim::Clock& clock) : clock_(clock) {}

RunLoop& RunLoop::main() { return sim::Mac::current().mainRunLoop(); }

double RunLoop::now() const { return clock_.now(); }

// A negative delay counts as 0: at time 10, a delay of -3 gives a due time of 10. Identifiers
// start at 1, so 0 names no timer.
RunLoop::TimerID RunLoop::scheduleTimer(double delay, double repeatInterval, Block block) {
  Timer timer{nextTimer_++, nextRunLoopSequence(), now() + std::max(0.0, delay), repeatInterval,
              std::move(block)};
  timers_.push_back(std::move(timer));
  return timers_.back().id;
}

// The pointer holds only until timers_ next changes.
RunLoop::Timer* RunLoop::findTimer(TimerID id) {
  auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
  return it == timers_.end() ? nullptr : &*it;
}

template <class Match>
std::size_t RunLoop::removeTimers(Match match) {
  std::vector<Timer> removed;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (match(*it)) {
      removed.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  return removed.size();
}

void RunLoop::invalidateTimer(TimerID timer) {
  removeTimers([timer](const Timer& t) { return t.id == timer; });
}

// A one-shot timer is already invalid while its own block runs, but a repeating one is still valid
// then.
bool RunLoop::isTimerValid(TimerID timer) const {
  return std::any_of(timers_.begin(), timers_.end(), [timer](const Timer& t) { return t.id == timer; });
}

// Equal requests are not merged: two calls with the same target and selector leave two pending.
void RunLoop::performRequest(const void* target, std::string selector, const void* object,
                             double delay, Block block, const void* owner) {
  Timer timer{nextTimer_++, nextRunLoopSequence(), now() + std::max(0.0, delay), 0,
              std::move(block)};
  timer.target = target;
  timer.selector = std::move(selector);
  timer.object = object;
  timer.owner = owner;
  timer.isPerformRequest = true;
  timers_.push_back(std::move(timer));
}

// Target and object are compared by address, not by content.
std::size_t RunLoop::cancelPerformRequests(const void* target, std::string_view selector,
                                           const void* object) {
  return removeTimers([&](const Timer& t) {
    return t.isPerformRequest && t.target == target && t.selector == selector && t.object == object;
  });
}

std::size_t RunLoop::cancelOwnedBy(const void* owner) {
  return removeTimers([owner](const Timer& t) { return t.isPerformRequest && t.owner == owner; });
}

std::vector<double> RunLoop::pendingPerformTimes(const void* target, std::string_view selector) const {
  std::vector<double> times;
  for (const auto& t : timers_) {
    if (t.isPerformRequest && t.target == target && t.selector == selector) times.push_back(t.due);
  }
  std::sort(times.begin(), times.end());
  return times;
}

void RunLoop::dispatchAsync(Block block) {
  mainQueue_.emplace_back(nextRunLoopSequence(), std::move(block));
}

void RunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, CFRunLoopMode mode) {
  // Adding a source again changes nothing, its first mode included.
  if (!source || containsSource(source)) return;
  sources_.push_back({source, mode == kCFRunLoopCommonModes});
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source) {
  std::erase_if(sources_, [&](const ScheduledSource& s) {
    auto live = s.source.lock();
    // Entries whose source is gone are swept out along the way.
    return !live || live == source;
  });
}

bool RunLoop::containsSource(const std::shared_ptr<RunLoopSource>& source) const {
  return std::any_of(sources_.begin(), sources_.end(),
                     [&](const ScheduledSource& s) { return s.source.lock() == source; });
}

// Must agree with what runPassIn takes: work reported here that the pass never ran would keep
// runReady looping forever.
bool RunLoop::readyNow(bool modal) const {
  if (!mainQueue_.empty()) return true;
  if (!modal) {
    double t = now();
    if (std::any_of(timers_.begin(), timers_.end(), [t](const Timer& x) { return x.due <= t; }))
      return true;
  }
  for (const auto& s : sources_) {
    auto live = s.source.lock();
    if (live && live->isValid() && !live->pending_.empty() && (!modal || s.commonModes)) return true;
  }
  return false;
}

bool RunLoop::runPassIn(bool modal) {
  if (!readyNow(modal)) return false;
  // With a boundary of 8, an item numbered 7 may run now, while one queued by a callback gets 9 or
  // more and waits.
  const std::uint64_t boundary = nextRunLoopSequence();
  const double t = now();

  if (!modal) {
    // Due timers and requests made before the pass, by due time, then creation order.
    std::vector<std::pair<double, std::uint64_t>> due;
    std::vector<TimerID> ids;
    for (const auto& x : timers_) {
      if (x.due <= t && x.sequence < boundary) due.emplace_back(x.due, x.sequence);
    }
    // An item due at 4 with number 7 runs before one due at 5 with number 3.
    std::sort(due.begin(), due.end());
    for (const auto& [when, sequence] : due) {
      auto it = std::find_if(timers_.begin(), timers_.end(),
                             [s = sequence](const Timer& x) { return x.sequence == s; });
      if (it != timers_.end()) ids.push_back(it->id);
    }
    for (TimerID id : ids) {
      Timer* timer = findTimer(id);
      if (!timer) continue;  // cancelled by an earlier item of this pass
      // Copied, because the timer may be removed or moved in memory before the block finishes.
      Block block = timer->block;
      // Missed firings collapse into one: due at 10, every 2 seconds, at time 15 it fires once and
      // is next due at 16.
      if (timer->repeatInterval > 0) {
        while (timer->due <= t) timer->due += timer->repeatInterval;
      } else {
        invalidateTimer(id);
      }
      block();
    }
  }

  // Numbers rise along the queue, so checking the front is enough. Each block is popped before it
  // runs, which lets it queue more or run a nested pass.
  while (!mainQueue_.empty() && mainQueue_.front().first < boundary) {
    Block block = std::move(mainQueue_.front().second);
    mainQueue_.pop_front();
    block();
  }

  // Source callbacks pending before the pass, in the order they were signalled.
  struct Pending {
    std::uint64_t sequence;
    // Held weakly, so a source released by an earlier callback of this pass delivers nothing more.
    std::weak_ptr<RunLoopSource> source;
  };
  std::vector<Pending> pending;
  for (const auto& s : sources_) {
    auto live = s.source.lock();
    if (!live || !live->isValid() || (modal && !s.commonModes)) continue;
    for (const auto& item : live->pending_) {
      if (item.sequence < boundary) pending.push_back({item.sequence, live});
    }
  }
  // Merges the sources into signal order: numbers 3 and 9 from one and 5 from another run as 3, 5,
  // 9.
  std::sort(pending.begin(), pending.end(),
            [](const Pending& a, const Pending& b) { return a.sequence < b.sequence; });
  for (const auto& p : pending) {
    auto live = p.source.lock();
    if (!live || !live->isValid()) continue;
    auto it = std::find_if(live->pending_.begin(), live->pending_.end(),
                           [&](const RunLoopSource::Item& i) { return i.sequence == p.sequence; });
    if (it == live->pending_.end()) continue;
    // Taken out before the call, so a nested pass cannot deliver it twice; `live` keeps the source
    // alive meanwhile.
    auto callback = std::move(it->callback);
    live->pending_.erase(it);
    callback();
  }
  std::erase_if(sources_, [](const ScheduledSource& s) { return s.source.expired(); });
  return true;
}

bool RunLoop::runPass() { return runPassIn(false); }

bool RunLoop::runModalPass() { return runPassIn(true); }

// Does not return while callbacks keep queueing work that is ready at once.
void RunLoop::runReady() {
  while (runPassIn(false)) {
  }
}

std::optional<double> RunLoop::nextDueTime() const {
  std::optional<double> next;
  for (const auto& x : timers_) {
    if (!next || x.due < *next) next = x.due;
  }
  return next;
}

// From 0 to 5 with timers due at 3 and 8, the clock stops at 3, runs that timer, then ends at 5. A
// timer due exactly at `time` still runs.
void RunLoop::runUntil(double time) {
  while (true) {
    runReady();
    auto next = nextDueTime();
    if (!next || *next > time) break;
    clock_.advanceTo(*next);
  }
  clock_.advanceTo(time);
}

void RunLoop::runFor(double seconds) { runUntil(now() + seconds); }
