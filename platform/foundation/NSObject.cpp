/*
 * Looks up an object's operations by selector name and runs them at once or through the main run
 * loop after a delay. Delayed requests carry an owner that lasts for one run of the application
 * and cancels them when it ends.
 */
#include "platform/foundation/NSObject.h"

#include <cstdio>

#include "platform/foundation/ProcessWide.h"
#include "platform/foundation/RunLoop.h"

namespace {

// The perform requests of one run of the application end with it, so a relaunch never runs the
// previous run's requests and no target outlives its process.
struct PerformRequestsOfThisRun {
  ~PerformRequestsOfThisRun() { RunLoop::main().cancelOwnedBy(this); }
};
struct PerformRequestsTag;

const void* performRequestOwner() {
  // Held by pointer so the address that marks ownership stays fixed and the cancelling destructor
  // runs once, at the end of the run.
  return processWide<PerformRequestsTag>([] { return std::make_shared<PerformRequestsOfThisRun>(); }).get();
}

}  // namespace

std::string NSObject::description() const {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
  return std::string("<NSObject: ") + address + ">";
}

bool NSObject::respondsToSelector(const SEL& selector) const {
  return selectors_.count(selector) != 0;
}

void NSObject::performSelector(const SEL& selector, const id& object) {
  auto it = selectors_.find(selector);
  if (it != selectors_.end()) it->second(object);
}

void NSObject::performSelector(const SEL& selector, const id& object, double delay) {
  // The target must already be owned by a shared_ptr, or shared_from_this throws; a constructor is
  // therefore too early for a delayed request.
  id self = shared_from_this();
  // The closure also retains the argument, so the address passed for matching cancellations stays
  // valid while the request waits.
  RunLoop::main().performRequest(
      this, selector, object.get(), delay,
      [self, selector, object] { self->performSelector(selector, object); }, performRequestOwner());
}

void NSObject::cancelPreviousPerformRequestsWithTarget(const NSObject& target, const SEL& selector,
                                                       const id& object) {
  RunLoop::main().cancelPerformRequests(&target, selector, object.get());
}

void NSObject::exposeSelector(const SEL& selector, std::function<void(const id&)> operation) {
  selectors_[selector] = std::move(operation);
}
