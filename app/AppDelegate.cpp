/*
 * Takes the application through its launch in one fixed order and afterwards turns repeated open
 * requests into the preferences window. The launch counters, the newsletter prompt and the launch
 * event share their state through the user defaults, so a later step reads what an earlier one
 * wrote. Event manager and timer call back by selector name, so the constructor has to register
 * the names that the launch later hands to them. The delegate must already be held by a shared_ptr
 * when launching starts, because those registrations use shared_from_this().
 */
#include "app/AppDelegate.h"

#include <limits>

#include "app/AutostartHelper.h"
#include "platform/appkit/NSAlert.h"
#include "platform/appkit/NSStoryboard.h"
#include "platform/appkit/NSWindowController.h"
#include "platform/appkit/NSWorkspace.h"
#include "platform/applevents/AEDataModel.h"
#include "platform/applevents/NSAppleEventManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSProcessInfo.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/services/MoveToApplications.h"
#include "platform/services/ReportingClient.h"

namespace {

// The engine's keys for the two icon settings; the engine sits above this layer, so the texts
// are spelled out here.
constexpr const char* kTabFaviconsDisabledKey = "tabFaviconsDisabled";
// The two settings have opposite senses. boolForKey gives false for a key that was never set, so
// the launch event then reports tab icons as on and bookmark icons as off.
constexpr const char* kBookmarkFaviconsEnabledKey = "bookmarkFaviconsEnabled";

constexpr const char* kNewsletterPageAddress = "https://tablanternworks.com/newsletter";

// In seconds: 900 is a quarter of an hour between two usage events.
constexpr double kStillRunningInterval = 900;
constexpr double kNewsletterDelay = 604800;  // a week after the first launch
// Includes the current launch, as countLaunch runs before offerNewsletter.
constexpr NSInteger kNewsletterMinimumLaunches = 3;

std::string text(bool value) { return value ? "true" : "false"; }

}  // namespace

std::shared_ptr<NSURL> AppDelegate::newsletterPageURL() { return NSURL::URLWithString(kNewsletterPageAddress); }

// Only plain `this` is captured here. shared_from_this() cannot work until a shared_ptr owns the
// object, so whatever needs it waits for applicationWillFinishLaunching.
AppDelegate::AppDelegate() {
  initialise();
  exposeSelector("init", [this](const id&) { initialise(); });
  exposeSelector("applicationWillFinishLaunching:",
                 [this](const id&) { applicationWillFinishLaunching(NSNotification{}); });
  exposeSelector("stillRunning", [this](const id&) { stillRunning(); });
  exposeSelector("subscribeToNewsletter:", [this](const id& sender) { subscribeToNewsletter(sender); });
  // A selector passes on one argument, the event, so the reply is null; handleOpen reads neither
  // of them.
  exposeSelector("handleOpenWithEvent:replyEvent:", [this](const id& event) {
    handleOpen(std::dynamic_pointer_cast<NSAppleEventDescriptor>(event), nullptr);
  });
  exposeSelector("applicationDidFinishLaunching:",
                 [this](const id&) { applicationDidFinishLaunching(NSNotification{}); });
  exposeSelector("applicationWillTerminate:", [this](const id&) { applicationWillTerminate(NSNotification{}); });
  exposeSelector("feedParametersForUpdater:sendingSystemProfile:", [this](const id& updater) {
    if (auto checker = std::dynamic_pointer_cast<UpdateChecker>(updater)) feedParametersForUpdater(*checker, false);
  });
}

// Runs from the constructor and again whenever "init" is sent, so it sets the members back itself
// and does not rely on their defaults. Without the storyboard, or with a controller of another
// type, the window controller stays null and showPreferencesWindow has nothing to show.
void AppDelegate::initialise() {
  numberOfOpens_ = 0;
  stillRunningTimer_ = nullptr;
  preferencesWindowController_ = nullptr;
  if (auto storyboard = NSStoryboard::storyboardWithName("Main", NSBundle::mainBundle())) {
    preferencesWindowController_ =
        std::dynamic_pointer_cast<NSWindowController>(storyboard->instantiateControllerWithIdentifier("preferences"));
  }
}

void AppDelegate::applicationWillFinishLaunching(const NSNotification&) {
  // Comes first so that on a refused system no launch is counted and no reporting is started.
  if (!passesVersionCheck()) return;

  auto& defaults = NSUserDefaults::standardUserDefaults();
  // Makes an uncaught exception end the process instead of being logged and survived by AppKit, so
  // that it shows up as a crash.
  defaults.setBool(true, "NSApplicationCrashOnExceptions");
  if (!defaults.boolForKey(reportingDisabledKey)) {
    ReportingClient::start({.crashReporting = true, .usageEvents = true});
  }

  // The order matters: offerNewsletter tests the count and the date that countLaunch writes. The
  // prompt is modal, so the steps below wait until it is answered.
  countLaunch();
  offerNewsletter();

  auto& events = NSAppleEventManager::sharedAppleEventManager();
  // Launch and reopen share one handler, which tells them apart only by counting.
  events.setEventHandler(shared_from_this(), "handleOpenWithEvent:replyEvent:", kCoreEventClass, kAEOpenApplication);
  events.setEventHandler(shared_from_this(), "handleOpenWithEvent:replyEvent:", kCoreEventClass, kAEReopenApplication);

  moveToApplicationsFolderIfNecessary();

  if (auto updater = UpdateChecker::sharedUpdater()) {
    updater->setDelegate(std::dynamic_pointer_cast<AppDelegate>(shared_from_this()));
  }

  // Sent after the counting and the prompt, so the event already carries this launch's number and
  // whether the prompt has been dealt with.
  sendLaunchEvent();

  // Repeats, with the first event 900 seconds from now rather than at once.
  stillRunningTimer_ = NSTimer::scheduledTimerWithTimeInterval(kStillRunningInterval, shared_from_this(),
                                                               "stillRunning", nullptr, true);
}

bool AppDelegate::passesVersionCheck() {
  const auto version = NSProcessInfo::processInfo().operatingSystemVersion();
  // The minor version matters only under major 10: 10.13 goes on, 10.14 stops, and 11.0 stops
  // through the first test although its minor version is 0.
  const bool showsIconsItself =
      version.majorVersion > 10 || (version.majorVersion == 10 && version.minorVersion >= 14);
  if (!showsIconsItself) return true;
  NSAlert alert;
  alert.setAlertStyle(NSAlertStyleCritical);
  alert.setMessageText(
      "On macOS Mojave and later, Safari supports displaying Favicons out of the box — no need to use "
      "Tablanternworks :-)");
  alert.setInformativeText("Tablanternworks will now quit.");
  alert.runModal();
  exitProcess(0);
  // Should exitProcess come back, false still stops the launch sequence.
  return false;
}

void AppDelegate::countLaunch() {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  // Written once and then kept, since the newsletter delay is measured from it.
  if (!defaults.objectForKey(firstLaunchDateKey)) defaults.setObject(NSDate::date(), firstLaunchDateKey);
  // A missing count reads as 0, so the first launch stores 1.
  const NSInteger launches = defaults.integerForKey(numberOfLaunchesKey);
  // At the very top the count stays where it is rather than wrap round.
  defaults.setInteger(launches == std::numeric_limits<NSInteger>::max() ? launches : launches + 1,
                      numberOfLaunchesKey);
}

// The early returns leave the dismissed flag alone, so a prompt that is not yet due is considered
// again at the next launch. With 2 launches stored before this one, countLaunch has made it 3 and
// the count passes; the prompt then appears once the first launch is at least 604800 seconds back.
void AppDelegate::offerNewsletter() {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  if (defaults.boolForKey(newsletterDialogDismissedKey)) return;
  if (defaults.integerForKey(numberOfLaunchesKey) < kNewsletterMinimumLaunches) return;
  auto firstLaunch = defaults.objectForKey(firstLaunchDateKey);
  // A stored value that is not a date gives nullopt and keeps the prompt away.
  auto firstLaunchDate = firstLaunch ? firstLaunch->date() : std::nullopt;
  if (!firstLaunchDate) return;
  // A clock set back to before the first launch gives a negative interval, which also counts as
  // too early.
  if (NSDate::date().timeIntervalSinceDate(*firstLaunchDate) < kNewsletterDelay) return;

  NSAlert alert;
  alert.setAlertStyle(NSAlertStyleWarning);
  alert.setMessageText("Want to get notified of future projects like this?");
  alert.setInformativeText(
      "Hi, Ferlan here, the developer of Tablanternworks.\n\nIf you like this tool, would you like to get "
      "notified when there's news about Tablanternworks, or when I create another tool to make your life "
      "better?\nYou would receive very infrequent emails (less than once a month) about what I have been up "
      "to.\n\nNo obligations, of course, and this dialog will never show up again.");
  alert.addButtonWithTitle("Get Newsletter");
  alert.addButtonWithTitle("No, Thanks");
  const NSModalResponse response = alert.runModal();
  // Either answer settles it for good. The flag is written only after the dialog has closed, so if
  // the process ends while it is open, the question comes up again next time.
  defaults.setBool(true, newsletterDialogDismissedKey);
  if (response == NSAlertFirstButtonReturn) {
    if (auto url = newsletterPageURL()) NSWorkspace::sharedWorkspace().openURL(*url);
  }
}

void AppDelegate::sendLaunchEvent() {
  auto& defaults = NSUserDefaults::standardUserDefaults();
  auto updater = UpdateChecker::sharedUpdater();
  // Switches go out as the texts "true" and "false", the launch count as a number. The login state
  // is looked up in the system's list at this moment, not taken from the defaults.
  ReportingClient::logUsageEvent(
      "AppDelegate.launch",
      UsageEventAttributes{
          {"shouldLaunchAtLogin", text(AutostartHelper::sharedInstance()->shouldLaunchAtLogin())},
          {"tabFaviconsEnabled", text(!defaults.boolForKey(kTabFaviconsDisabledKey))},
          {"bookmarkFaviconsEnabled", text(defaults.boolForKey(kBookmarkFaviconsEnabledKey))},
          // Without an update checker nothing checks automatically.
          {"automaticallyChecksForUpdates", text(updater && updater->automaticallyChecksForUpdates())},
          {"numberOfLaunches", std::int64_t{defaults.integerForKey(numberOfLaunchesKey)}},
          {"newsletterDialogDismissed", text(defaults.boolForKey(newsletterDialogDismissedKey))},
      });
}

void AppDelegate::stillRunning() { ReportingClient::logUsageEvent("AppDelegate.stillRunning"); }

void AppDelegate::showPreferencesWindow() {
  ReportingClient::logUsageEvent("AppDelegate.showPreferencesWindow");
  NSApplication::sharedApplication()->activateIgnoringOtherApps(true);
  if (preferencesWindowController_) preferencesWindowController_->showWindow(nullptr);
  // After the current work, so the window comes up in front of whatever the activation brought.
  DispatchQueue::main().async([self = std::dynamic_pointer_cast<AppDelegate>(shared_from_this())] {
    // The captured shared_ptr keeps the delegate alive until the block runs. The controller is
    // tested again because initialise() may have reset it in the meantime.
    if (!self->preferencesWindowController_) return;
    auto window = self->preferencesWindowController_->window();
    if (!window) return;
    window->makeKeyAndOrderFront(nullptr);
    window->center();
  });
}

void AppDelegate::subscribeToNewsletter(const id&) {
  if (auto url = newsletterPageURL()) NSWorkspace::sharedWorkspace().openURL(*url);
}

// Starting the application gives count 1 and no window; opening it again while it runs gives 2 and
// brings up the preferences, as does each later event. Stopping at the maximum avoids an overflow
// and keeps the count above the threshold.
void AppDelegate::handleOpen(const NSAppleEventDescriptorRef&, const NSAppleEventDescriptorRef&) {
  if (numberOfOpens_ < std::numeric_limits<std::int64_t>::max()) ++numberOfOpens_;
  // The launch itself delivers the first open event.
  if (numberOfOpens_ >= 2) showPreferencesWindow();
}

void AppDelegate::applicationDidFinishLaunching(const NSNotification&) {}

void AppDelegate::applicationWillTerminate(const NSNotification&) {}

// Reads the setting on every call, so a change takes effect with the next request. With reporting
// disabled, the pair is "reportingDisabled" and "true".
std::vector<UpdateFeedParameter> AppDelegate::feedParametersForUpdater(const UpdateChecker&, bool) {
  const bool disabled = NSUserDefaults::standardUserDefaults().boolForKey(reportingDisabledKey);
  return {{{"key", "reportingDisabled"}, {"value", text(disabled)}}};
}
