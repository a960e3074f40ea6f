/*
 * Keeps registrations in one ordered list and delivers each notification to those whose name and
 * object filters match. Selector observers are held weakly and get the notification wrapped as an
 * object; block observers are held through a token and get it directly. A delivery works on its
 * own list of shared registrations, so observers may register, remove or even end the centre while
 * it runs.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

#include "platform/foundation/ProcessWide.h"

struct NSNotificationCenter::Registration {
  std::optional<NSNotificationName> name;
  bool anyObject = true;
  std::weak_ptr<NSObject> object;
  // Compared as a bare address, so an observer can still be removed from its own destructor, when
  // its weak pointers have already expired.
  const NSObject* observerIdentity = nullptr;
  // Selector observers: held weakly.
  std::weak_ptr<NSObject> observer;
  SEL selector;
  // Block observers: the token is the observer.
  id token;
  std::function<void(const NSNotification&)> block;
  bool removed = false;

  // Applies to selector observers, whose entries lapse with them; one with a block stays until its
  // token is removed.
  bool isGone() const { return !block && observer.expired(); }

  // The notification's object must be non-null to match a filter: an expired filter locks to null
  // and would otherwise equal a notification without an object.
  bool matches(const NSNotification& notification) const {
    if (name && *name != notification.name) return false;
    // A filter object that is gone can be carried by no notification any more.
    return anyObject || (notification.object && object.lock() == notification.object);
  }
};

namespace {
struct DefaultCenterTag;
struct WorkspaceCenterTag;
}  // namespace

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  return processWide<DefaultCenterTag>([] { return NSNotificationCenter(); });
}

NSNotificationCenter& workspaceNotificationCenter() {
  return processWide<WorkspaceCenterTag>([] { return NSNotificationCenter(); });
}

void NSNotificationCenter::add(std::shared_ptr<Registration> registration) {
  // Lapsed entries are cleared here and not while posting, where the list is only read.
  std::erase_if(registrations_, [](const auto& r) { return r->isGone(); });
  registrations_.push_back(std::move(registration));
}

void NSNotificationCenter::addObserver(const id& observer, const SEL& selector,
                                       std::optional<NSNotificationName> name, const id& object) {
  if (!observer) return;
  auto registration = std::make_shared<Registration>();
  registration->name = std::move(name);
  // Recorded apart from the weak pointer, so a filter whose object has died does not turn into one
  // that matches everything.
  registration->anyObject = !object;
  registration->object = object;
  registration->observerIdentity = observer.get();
  registration->observer = observer;
  registration->selector = selector;
  add(std::move(registration));
}

id NSNotificationCenter::addObserverForName(std::optional<NSNotificationName> name,
                                            const id& object,
                                            std::function<void(const NSNotification&)> block) {
  auto registration = std::make_shared<Registration>();
  registration->name = std::move(name);
  registration->anyObject = !object;
  registration->object = object;
  // The registration owns its token, so the block keeps hearing notifications even if the caller
  // drops the token, and the address stays unique while it is registered.
  registration->token = std::make_shared<NSObject>();
  registration->observerIdentity = registration->token.get();
  registration->block = std::move(block);
  id token = registration->token;
  add(std::move(registration));
  return token;
}

void NSNotificationCenter::removeObserver(const NSObject* observer) {
  if (!observer) return;
  std::erase_if(registrations_, [observer](const auto& r) {
    if (r->observerIdentity != observer) return false;
    // A delivery under way holds its own reference to the entry and learns of the removal only by
    // this flag.
    r->removed = true;
    return true;
  });
}

void NSNotificationCenter::postNotification(const NSNotification& notification) {
  std::vector<std::shared_ptr<Registration>> matching;
  for (const auto& r : registrations_) {
    if (!r->isGone() && r->matches(notification)) matching.push_back(r);
  }
  // From here on nothing touches the centre itself: an observer may end the process, and the
  // centre with it.
  std::weak_ptr<char> centre = alive_;
  std::shared_ptr<NSNotificationObject> wrapped;
  for (const auto& r : matching) {
    if (centre.expired()) return;
    if (r->removed) continue;
    if (r->block) {
      r->block(notification);
    } else if (auto observer = r->observer.lock()) {
      // Made for the first selector observer reached and shared by the later ones.
      if (!wrapped) wrapped = std::make_shared<NSNotificationObject>(notification);
      observer->performSelector(r->selector, wrapped);
    }
  }
}

void NSNotificationCenter::postNotificationName(const NSNotificationName& name, const id& object,
                                                std::shared_ptr<void> userInfo) {
  postNotification(NSNotification{name, object, std::move(userInfo)});
}
