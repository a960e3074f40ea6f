#pragma once
// Notification centres: the default one and the workspace's own, one of each per run of the
// application. Observers register by name (or any name) and object (or any object); delivery is
// synchronous, in registration order, and an observer removed during a delivery (itself or
// another) hears nothing more of it. Registrations made during a delivery hear the next one; a
// delivery stops when an observer ends the application's process.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

using NSNotificationName = std::string;

struct NSNotification {
  NSNotificationName name;
  id object;                       // the poster's object, or null
  std::shared_ptr<void> userInfo;  // platform-specific payload (for example the running application)
};

// The notification as the object a selector observer receives.
class NSNotificationObject final : public NSObject {
 public:
  explicit NSNotificationObject(NSNotification notification)
      : notification(std::move(notification)) {}
  const NSNotification notification;
};

class NSNotificationCenter {
 public:
  NSNotificationCenter() = default;
  NSNotificationCenter(NSNotificationCenter&&) = default;

  static NSNotificationCenter& defaultCenter();

  // `addObserver:selector:name:object:`: the observer is held weakly (one that is gone hears
  // nothing); its exposed selector is performed with an NSNotificationObject. An absent name or a
  // null object matches every one.
  void addObserver(const id& observer, const SEL& selector,
                   std::optional<NSNotificationName> name, const id& object);
  // `addObserverForName:object:queue:usingBlock:` on the posting thread. The centre keeps the
  // block until the returned token is removed with `removeObserver`.
  id addObserverForName(std::optional<NSNotificationName> name, const id& object,
                        std::function<void(const NSNotification&)> block);
  // Removes every registration of the observer (or of the token). Safe in a destructor.
  void removeObserver(const NSObject* observer);
  void removeObserver(const id& observer) { removeObserver(observer.get()); }

  void postNotification(const NSNotification& notification);
  void postNotificationName(const NSNotificationName& name, const id& object,
                            std::shared_ptr<void> userInfo = nullptr);

 private:
  struct Registration;
  void add(std::shared_ptr<Registration> registration);
  std::vector<std::shared_ptr<Registration>> registrations_;
  // Expires with the centre, which ends with the application's process, perhaps mid-delivery.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// The shared workspace's own centre (`NSWorkspace.sharedWorkspace.notificationCenter`), where
// application launches and quits are announced.
NSNotificationCenter& workspaceNotificationCenter();
