#pragma once
// A running application of the simulated Mac, as the workspace lists it. What it was launched
// with (identifier, name, bundle) stays readable after it quits; `isActive` is read live.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSObject.h"

class NSURL;

enum NSApplicationActivationOptions : unsigned {
  NSApplicationActivateAllWindows = 1u << 0,
  NSApplicationActivateIgnoringOtherApps = 1u << 1,
};

class NSRunningApplication : public NSObject {
 public:
  NSRunningApplication(pid_t pid, std::string name, std::string bundleIdentifier,
                       std::string bundlePath);

  // This application's own entry.
  static std::shared_ptr<NSRunningApplication> currentApplication();
  // The running applications with that identifier, in launch order.
  static std::vector<std::shared_ptr<NSRunningApplication>> runningApplicationsWithBundleIdentifier(
      std::string_view bundleIdentifier);

  pid_t processIdentifier() const { return pid_; }
  std::optional<std::string> bundleIdentifier() const;
  std::optional<std::string> localizedName() const;
  // The bundle folder as a file URL ("file:///Applications/Safari.app/"); null without a bundle.
  std::shared_ptr<NSURL> bundleURL() const;
  bool isActive() const;
  bool isTerminated() const;
  // Makes it the active (and frontmost) application; false when it has quit.
  bool activateWithOptions(NSApplicationActivationOptions options);

  std::string description() const override;

 private:
  pid_t pid_;
  std::string name_;
  std::string bundleIdentifier_;
  std::string bundlePath_;
};
