/*
 * Passes the input events of one process to a C callback through a run-loop source. Creating a tap
 * registers a port with the simulated input, which calls receive or disable on it; both queue a
 * call on the port's source instead of running the callback themselves.
 */
#include "platform/events/CGEvent.h"

#include "platform/foundation/RunLoop.h"
#include "platform/sim/Input.h"
#include "platform/sim/Mac.h"

class CFMachPort final : public sim::EventTapEndpoint {
 public:
  CFMachPort(CGEventMask mask, CGEventTapCallBack callback, void* userInfo)
      : source_(std::make_shared<RunLoopSource>()),
        mask_(mask),
        callback_(callback),
        userInfo_(userInfo) {}
  // Callers can hold their own share of the source, so it is invalidated here and not left to end
  // with the port.
  ~CFMachPort() override { source_->invalidate(); }

  void receive(const sim::InputEvent& event) override {
    // A mask for key-down alone is 1 << 10; a left mouse-down has bit 1 << 1, so the test gives 0
    // and the event is dropped.
    if (!enabled_ || !(mask_ & CGEventMaskBit(event.type))) return;
    deliver(static_cast<CGEventType>(event.type), event.location);
  }
  void disable(std::uint32_t notice) override {
    if (!enabled_) return;
    // Cleared before the notice is queued, so a second disable returns early and the callback
    // hears of it once until the tap is enabled again.
    enabled_ = false;
    deliver(static_cast<CGEventType>(notice), {});
  }

  bool enabled_ = true;
  std::shared_ptr<RunLoopSource> source_;

 private:
  void deliver(CGEventType type, CGPoint location) {
    auto event = std::make_shared<CGEvent>(type, location);
    // The queued call holds copies of the callback and its argument, not the port.
    source_->signal([callback = callback_, type, event, userInfo = userInfo_] {
      callback(nullptr, type, event, userInfo);
    });
  }

  CGEventMask mask_;
  CGEventTapCallBack callback_;
  void* userInfo_;
};

CFMachPortRef CGEventTapCreateForPid(pid_t pid, CGEventTapPlacement, CGEventTapOptions options,
                                     CGEventMask eventsOfInterest, CGEventTapCallBack callback,
                                     void* userInfo) {
  auto& mac = sim::Mac::current();
  if (!callback || options != kCGEventTapOptionListenOnly || !mac.accessibilityTrusted ||
      !mac.processes().find(pid))
    return nullptr;
  auto port = std::make_shared<CFMachPort>(eventsOfInterest, callback, userInfo);
  mac.service<sim::Input>().addTap(pid, port);
  return port;
}

void CGEventTapEnable(const CFMachPortRef& tap, bool enable) {
  if (tap) tap->enabled_ = enable;
}

bool CGEventTapIsEnabled(const CFMachPortRef& tap) { return tap && tap->enabled_; }

std::shared_ptr<RunLoopSource> CFMachPortCreateRunLoopSource(const CFMachPortRef& port) {
  return port ? port->source_ : nullptr;
}

CGEventType CGEventGetType(const CGEventRef& event) { return event ? event->type() : kCGEventNull; }

CGPoint CGEventGetUnflippedLocation(const CGEventRef& event) {
  return event ? event->unflippedLocation() : CGPoint{};
}

CGPoint CGEventGetLocation(const CGEventRef& event) {
  if (!event) return {};
  const auto& screens = sim::Mac::current().screens;
  const CGFloat top = screens.empty() ? 0 : CGRectGetMaxY(screens.front());
  // With a top edge of 900, an unflipped y of 100 becomes 800; without screens y is just negated.
  const CGPoint p = event->unflippedLocation();
  return {p.x, top - p.y};
}
