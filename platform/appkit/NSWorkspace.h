#pragma once
// The shared workspace: running and frontmost applications, installed applications by bundle
// identifier, opening URLs, and its own notification centre where launches and quits are
// announced (on the main queue, after the running list changed; the notification's user info is
// the NSRunningApplication).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appkit/NSRunningApplication.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSObject.h"

class NSURL;

inline const NSNotificationName NSWorkspaceDidLaunchApplicationNotification =
    "NSWorkspaceDidLaunchApplicationNotification";
inline const NSNotificationName NSWorkspaceDidTerminateApplicationNotification =
    "NSWorkspaceDidTerminateApplicationNotification";

class NSWorkspace : public NSObject {
 public:
  NSWorkspace();

  static NSWorkspace& sharedWorkspace();

  // Null when no application is frontmost.
  std::shared_ptr<NSRunningApplication> frontmostApplication() const;
  std::vector<std::shared_ptr<NSRunningApplication>> runningApplications() const;
  // The installed bundle's folder as a file URL; null when none has that identifier.
  std::shared_ptr<NSURL> URLForApplicationWithBundleIdentifier(
      std::string_view bundleIdentifier) const;
  // The simulated Mac notes every URL opened in its record ("opened URL <text>").
  bool openURL(const NSURL& url);

  NSNotificationCenter& notificationCenter() const;

 private:
  std::shared_ptr<void> processToken_;
};
