#pragma once
// Launch at login: on exactly when the user's login-items list holds an entry for this
// application's bundle. Nothing is stored here; every read and write goes to the list.

#include <memory>

#include "platform/foundation/NSObject.h"

class AutostartHelper : public NSObject {
  struct Key {};

 public:
  // The one instance of this run, made on first use.
  static const std::shared_ptr<AutostartHelper>& sharedInstance();

  // Also reachable by key-value coding as "shouldLaunchAtLogin".
  bool shouldLaunchAtLogin() const;
  void setShouldLaunchAtLogin(bool value);

  explicit AutostartHelper(Key);
};
