#pragma once
// The shared user defaults controller: its `values` object reads and writes the standard user
// defaults by key, so controls bind to "values.<key>" and follow every change of that default.

#include <memory>

#include "platform/foundation/NSObject.h"

class NSUserDefaultsController : public NSObject {
 public:
  // One per run of the application.
  static std::shared_ptr<NSUserDefaultsController> sharedUserDefaultsController();

  // The proxy whose keys are the user defaults' keys (also reachable as the key "values").
  id values() const { return values_; }

  NSUserDefaultsController();

 private:
  id values_;
};
