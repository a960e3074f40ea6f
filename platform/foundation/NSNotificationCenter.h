#pragma once
// Notification centres: the default one and the workspace's own. Observers register by name (or
// any name) and object (or any object); delivery is synchronous, in registration order.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

using NSNotificationName = std::string;

struct NSNotification {
  NSNotificationName name;
  id object;                   // the poster's object, or null
  std::shared_ptr<void> userInfo;  // platform-specific payload (for example the running application)
};

class NSNotificationCenter {
 public:
  static NSNotificationCenter& defaultCenter();

  // `addObserver:selector:name:object:`: the observer is held weakly; its exposed selector is
  // performed with the notification wrapped as the argument's object.
  void addObserver(const id& observer, const SEL& selector,
                   std::optional<NSNotificationName> name, const id& object);
  // Block-based observation; the returned token removes it.
  std::shared_ptr<void> addObserverForName(std::optional<NSNotificationName> name, const id& object,
                                           std::function<void(const NSNotification&)> block);
  void removeObserver(const NSObject* observer);
  void removeObserver(const std::shared_ptr<void>& token);

  void postNotification(const NSNotification& notification);
  void postNotificationName(const NSNotificationName& name, const id& object);

 private:
  struct Registration;
  std::vector<std::shared_ptr<Registration>> registrations_;
};
