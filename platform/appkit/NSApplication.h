#pragma once
// The application object: its delegate, activation policy and activation, the key window,
// actions sent to the first responder, termination with its will-terminate notification, and
// the standard about panel. One per run of the application. `NSApplicationMain` starts a run: see NSApplicationMain.h.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSAttributedString.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSObject.h"

class NSWindow;

enum NSApplicationActivationPolicy {
  NSApplicationActivationPolicyRegular = 0,    // a Dock icon and the menu bar
  NSApplicationActivationPolicyAccessory = 1,  // neither
  NSApplicationActivationPolicyProhibited = 2,
};

inline const NSNotificationName NSApplicationWillFinishLaunchingNotification =
    "NSApplicationWillFinishLaunchingNotification";
inline const NSNotificationName NSApplicationDidFinishLaunchingNotification =
    "NSApplicationDidFinishLaunchingNotification";
inline const NSNotificationName NSApplicationWillTerminateNotification = "NSApplicationWillTerminateNotification";

using NSAboutPanelOptionKey = std::string;
inline const NSAboutPanelOptionKey NSAboutPanelOptionCredits = "Credits";

class NSApplicationDelegate {
 public:
  virtual ~NSApplicationDelegate() = default;
  virtual void applicationWillFinishLaunching(const NSNotification&) {}
  virtual void applicationDidFinishLaunching(const NSNotification&) {}
  virtual void applicationWillTerminate(const NSNotification&) {}
};

class NSApplication : public NSObject {
 public:
  // `NSApp`.
  static std::shared_ptr<NSApplication> sharedApplication();

  std::shared_ptr<NSApplicationDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<NSApplicationDelegate>& delegate) { delegate_ = delegate; }

  NSApplicationActivationPolicy activationPolicy() const { return activationPolicy_; }
  // True: the simulated Mac takes every policy.
  bool setActivationPolicy(NSApplicationActivationPolicy policy);

  // Makes this application the active (and frontmost) one; the one active before is deactivated
  // and its key window resigns.
  void activateIgnoringOtherApps(bool flag);
  bool isActive() const;

  std::shared_ptr<NSWindow> keyWindow() const;
  // `windows`: this run's windows that still exist, in the order they were made.
  std::vector<std::shared_ptr<NSWindow>> windows() const;

  // `targetForAction:`: the first along the responder chain that answers `action`: the key
  // window's content view controller, the key window, its delegate, this application, its
  // delegate. Nothing when none does.
  id targetForAction(const SEL& action) const;
  // `sendAction:to:from:`: performs `action` with `sender` on `target`, or along the responder
  // chain when `target` is null; false when nothing answers it.
  bool sendAction(const SEL& action, const id& target, const id& sender);

  // `terminate:`: tells the delegate and posts NSApplicationWillTerminateNotification, then
  // ends the application's process with exit status 0.
  void terminate(const id& sender);

  // Shows the standard about panel: the bundle's name and version, and the credits option's
  // text when given. The simulated Mac records what it showed.
  void orderFrontStandardAboutPanelWithOptions(const std::map<NSAboutPanelOptionKey, NSAttributedString>& options);

  // The objects the main interface file made at launch; the application keeps them.
  const std::vector<id>& topLevelObjects() const { return topLevelObjects_; }

  NSApplication();

 private:
  friend int NSApplicationMain(int argc, const char** argv);
  void activationChanged(bool active);

  std::weak_ptr<NSApplicationDelegate> delegate_;
  NSApplicationActivationPolicy activationPolicy_ = NSApplicationActivationPolicyRegular;
  std::vector<id> topLevelObjects_;
  std::shared_ptr<void> activationListening_;
};
