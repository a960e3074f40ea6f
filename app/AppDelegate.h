#pragma once
// The application's delegate: the start-up sequence (version check, reporting, launch
// bookkeeping and the newsletter prompt, open and reopen events, the move prompt, the update
// checker, usage events) and bringing up the preferences window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/NSApplication.h"
#include "platform/applevents/NSAppleEventDescriptor.h"
#include "platform/foundation/NSObject.h"
#include "platform/services/UpdateChecker.h"

class NSTimer;
class NSURL;
class NSWindowController;

class AppDelegate : public NSObject, public NSApplicationDelegate, public UpdateCheckerDelegate {
 public:
  // `init()`.
  AppDelegate();

  void applicationWillFinishLaunching(const NSNotification& notification) override;
  void stillRunning();
  void showPreferencesWindow();
  void subscribeToNewsletter(const id& sender);
  void handleOpen(const NSAppleEventDescriptorRef& event, const NSAppleEventDescriptorRef& replyEvent);
  void applicationDidFinishLaunching(const NSNotification& notification) override;
  void applicationWillTerminate(const NSNotification& notification) override;
  std::vector<UpdateFeedParameter> feedParametersForUpdater(const UpdateChecker& updater,
                                                            bool sendingSystemProfile) override;

  std::int64_t numberOfOpens() const { return numberOfOpens_; }
  const std::shared_ptr<NSTimer>& stillRunningTimer() const { return stillRunningTimer_; }
  const std::shared_ptr<NSWindowController>& preferencesWindowController() const {
    return preferencesWindowController_;
  }

  // User-defaults keys.
  static inline const std::string reportingDisabledKey = "reportingDisabled";
  static inline const std::string firstLaunchDateKey = "firstLaunchDate";
  static inline const std::string numberOfLaunchesKey = "numberOfLaunches";
  static inline const std::string newsletterDialogDismissedKey = "newsletterDialogDismissed";

  // The maker's newsletter page.
  static std::shared_ptr<NSURL> newsletterPageURL();

 private:
  void initialise();
  // False when the running system shows icons itself; the process has then ended.
  bool passesVersionCheck();
  void countLaunch();
  void offerNewsletter();
  void sendLaunchEvent();

  std::int64_t numberOfOpens_ = 0;
  std::shared_ptr<NSTimer> stillRunningTimer_;
  std::shared_ptr<NSWindowController> preferencesWindowController_;
};
