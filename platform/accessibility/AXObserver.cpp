/*
 * Carries postings from the simulated accessibility server to a callback. Creating an observer
 * starts listening for one process, and adding notifications fills the list that incoming postings
 * are matched against. A match is signalled on the run-loop source, so the source must be added to
 * a run loop for the callback to run. Links back to the observer are weak, so dropping it stops
 * delivery.
 */
#include "platform/accessibility/AXObserver.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Mac.h"

AXObserver::AXObserver(pid_t pid, AXObserverCallback callback)
    : pid_(pid), callback_(callback), source_(std::make_shared<RunLoopSource>()) {}

AXObserver::~AXObserver() { source_->invalidate(); }

bool AXObserver::isRegistered(std::uint64_t registration) const {
  return std::any_of(registrations_.begin(), registrations_.end(),
                     [registration](const Registration& r) { return r.id == registration; });
}

// One posting can signal several times, once for each registration that matches by name and
// lineage. Registering on both a tab bar and a tab in it gives two callbacks for a change in that
// tab.
void AXObserver::heard(const sim::AXPosting& posting) {
  for (const auto& r : registrations_) {
    if (r.name != posting.name) continue;
    // The element itself or one of its descendants.
    if (std::find(posting.lineage.begin(), posting.lineage.end(), r.element->identity()) ==
        posting.lineage.end())
      continue;
    // The block owns copies of the name and element and looks the registration up by id, so it
    // does not depend on the list staying as it was.
    source_->signal([weak = self_, element = makeAXUIElement(posting.element), name = posting.name,
                     refcon = r.refcon, registration = r.id] {
      auto self = weak.lock();
      // Removed since it was posted: the callback is not owed any more.
      if (!self || !self->isRegistered(registration)) return;
      self->callback_(self, element, name, refcon);
    });
  }
}

AXError AXObserverCreate(pid_t application, AXObserverCallback callback, AXObserverRef* observer) {
  if (application <= 0 || !callback || !observer) return kAXErrorIllegalArgument;
  auto created = std::make_shared<AXObserver>(application, callback);
  // Set here because the constructor cannot reach the shared pointer that owns the object. Without
  // it heard would signal blocks that find no observer.
  created->self_ = created;
  created->listening_ = sim::Mac::current().service<sim::AccessibilityServer>().listen(
      application, [weak = std::weak_ptr<AXObserver>(created)](const sim::AXPosting& posting) {
        if (auto self = weak.lock()) self->heard(posting);
      });
  *observer = std::move(created);
  return kAXErrorSuccess;
}

AXError AXObserverAddNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                  std::string_view notification, void* refcon) {
  if (!observer || !element) return kAXErrorIllegalArgument;
  auto& mac = sim::Mac::current();
  if (!mac.accessibilityTrusted) return kAXErrorAPIDisabled;
  // An observer serves one process, so an element of another is refused.
  if (element->pid() != observer->pid()) return kAXErrorIllegalArgument;
  return mac.service<sim::AccessibilityServer>().deliver(
      element->pid(), sim::AccessibilityServer::Message::write, [&] {
        if (!element->node()) return kAXErrorInvalidUIElement;
        for (const auto& r : observer->registrations_) {
          // The refcon is not compared: the same name and element with a different refcon is still
          // a duplicate, and the first one stays.
          if (r.name == notification && CFEqual(r.element, element))
            return kAXErrorNotificationAlreadyRegistered;
        }
        // Ids only count up, so removing and adding the same pair again does not revive callbacks
        // signalled for the old registration.
        observer->registrations_.push_back(
            {observer->nextRegistration_++, element, std::string(notification), refcon});
        return kAXErrorSuccess;
      });
}

AXError AXObserverRemoveNotification(const AXObserverRef& observer, const AXUIElementRef& element,
                                     std::string_view notification) {
  if (!observer || !element) return kAXErrorIllegalArgument;
  const auto removed = std::erase_if(observer->registrations_, [&](const auto& r) {
    return r.name == notification && CFEqual(r.element, element);
  });
  return removed ? kAXErrorSuccess : kAXErrorNotificationNotRegistered;
}

std::shared_ptr<RunLoopSource> AXObserverGetRunLoopSource(const AXObserverRef& observer) {
  return observer ? observer->source_ : nullptr;
}
