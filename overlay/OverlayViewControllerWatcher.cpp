// Watching Safari: application observers, per-window observers and event taps, and how what they
// report becomes a debounced refresh.

#include <algorithm>
#include <vector>

#include "overlay/OverlayViewController.h"
#include "platform/accessibility/AXTrust.h"
#include "platform/appkit/NSWindow.h"
#include "platform/appkit/NSWorkspace.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/DoubleDescription.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"

namespace {

// Each of these strings serves both to schedule a call and to cancel it. A pending call is
// cancelled by name, so the two sides must use the same constant.
const SEL setupSelector = "setupSafariAppObservers";
const SEL refreshSelector = "refreshTabFavicons";
const SEL fireSelector = "fireFaviconUpdate";

// Registered on each Safari application element, in this order.
const std::vector<std::string> applicationNotifications{
    "AXApplicationActivated", "AXApplicationDeactivated", "AXFocusedWindowChanged",
    "AXFocusedUIElementChanged"};

std::vector<std::string> bulkNames() {
  const auto& names = bulkElementChangeNotifications;
  return {names.begin(), names.end()};
}

// Does nothing for a null source. The common modes let callbacks arrive during event tracking too,
// such as while a menu is open or a window is being resized.
void addToMainRunLoop(const std::shared_ptr<RunLoopSource>& source) {
  if (source) RunLoop::main().addSource(source, kCFRunLoopCommonModes);
}

}  // namespace

// Turns a notification name into a pair, significant or not and a delay in seconds, and hands it
// to observerTriggered. The context is the controller pointer that register_ passed along.
void accessibilityObserverTriggered(const AXObserverRef&, const AXUIElementRef&,
                                    const std::string& notification, void* context) {
  if (!context) return;
  auto& controller = *static_cast<OverlayViewController*>(context);
  const bool significant = significantChangeNotifications.contains(notification);
  double delay = 0;
  // The table of delays is asked first, so a name found in both collections gets its own delay and
  // not 0.05. A name in neither keeps 0.
  if (auto entry = delayedChangeNotifications.find(notification);
      entry != delayedChangeNotifications.end()) {
    delay = entry->second;
  } else if (bulkElementChangeNotifications.contains(notification)) {
    delay = 0.05;
  }
  controller.observerTriggered(significant, delay);
}

// Every path returns the event unchanged, since the tap only listens. A bar whose frame is not set
// cannot match.
CGEventRef tabBarManipulationEventTapCallback(CGEventTapProxy, CGEventType type,
                                              const CGEventRef& event, void* context) {
  const auto& types = OverlayViewController::tabBarManipulationEventTypes;
  if (std::find(types.begin(), types.end(), type) == types.end() || !context) return event;
  auto& controller = *static_cast<OverlayViewController*>(context);
  // Unflipped means measured from the bottom left of the screen, so both stored frames must use
  // those coordinates for the hit test to work.
  const CGPoint location = CGEventGetUnflippedLocation(event);
  if ((controller.tabBarFrame && CGRectContainsPoint(*controller.tabBarFrame, location)) ||
      (controller.favoritesBarFrame && CGRectContainsPoint(*controller.favoritesBarFrame, location))) {
    controller.fireFaviconUpdateRipple();
  }
  return event;
}

// Can be called again at any time: it builds a fresh set of observers and taps for the Safari
// applications found now and replaces the old set. Launch and quit notifications, the preferences
// window and its own retry all lead here.
void OverlayViewController::setupSafariAppObservers() {
  // Drops a waiting retry, so that several triggers within the five seconds do not leave several
  // timers running.
  cancelPreviousPerformRequestsWithTarget(*this, setupSelector);
  if (!AXIsProcessTrustedWithOptions({{std::string(kAXTrustedCheckOptionPrompt), false}})) {
    // Waits for the user to grant the permission; nothing else changes meanwhile.
    performSelector(setupSelector, nullptr, 5.0);
    return;
  }
  const auto applications = safariApps();

  std::vector<AXObserverRef> observers;
  for (const auto& application : applications) {
    AXObserverRef observer;
    if (AXObserverCreate(application->processIdentifier(), accessibilityObserverTriggered, &observer) !=
            kAXErrorSuccess ||
        !observer) {
      // An application that gets no observer is passed over, but the loop below still tries to
      // give it an event tap.
      continue;
    }
    register_(applicationNotifications, observer,
              AXUIElementCreateApplication(application->processIdentifier()));
    addToMainRunLoop(AXObserverGetRunLoopSource(observer));
    observers.push_back(observer);
  }
  // Storing the observers keeps them alive, as an observer without references delivers nothing.
  // The same assignment releases the previous set, which ends its registrations.
  safariAppObservers = std::move(observers);

  std::vector<CFMachPortRef> taps;
  for (const auto& application : applications) {
    if (auto tap = createEventTapForSafariPID(application->processIdentifier())) taps.push_back(tap);
  }
  // The new taps start disabled. prepareSafariWindowObservers enables whatever this list holds
  // when it runs.
  eventTaps = std::move(taps);

  refreshTabFavicons();
}

// The controller goes along as a raw pointer that nothing retains, so it must outlive the delivery
// of these notifications.
void OverlayViewController::register_(const std::vector<std::string>& notifications,
                                      const AXObserverRef& observer, const AXUIElementRef& element) {
  // A notification the element does not offer is simply not heard.
  for (const auto& name : notifications) AXObserverAddNotification(observer, element, name, this);
}

// Each call cancels the pending refresh before it decides on the next, so a burst ends in one
// refresh. Two calls with delay 0.05, made at 0 and 0.03 seconds, give a single refresh at 0.08.
void OverlayViewController::observerTriggered(bool changeIsSignificant, double delay) {
  cancelPreviousPerformRequestsWithTarget(*this, refreshSelector);
  if (changeIsSignificant) {
    // The icons would sit in the wrong place until the refresh comes.
    removeTabIconViews();
    removeBookmarkIconViews();
    // Even with a delay of 0 this goes through the run loop, while an insignificant change with no
    // delay refreshes inside the call.
    performSelector(refreshSelector, nullptr, delay);
  } else if (delay > 0) {
    performSelector(refreshSelector, nullptr, delay);
  } else {
    refreshTabFavicons();
  }
}

CFMachPortRef OverlayViewController::createEventTapForSafariPID(pid_t pid) {
  CGEventMask mask = 0;
  // One bit for each event type: types 1 and 2 would give the mask 6.
  for (auto type : tabBarManipulationEventTypes) mask |= CGEventMaskBit(type);
  auto tap = CGEventTapCreateForPid(pid, kCGTailAppendEventTap, kCGEventTapOptionListenOnly, mask,
                                    tabBarManipulationEventTapCallback, this);
  if (!tap) return nullptr;
  // Clicks only matter once a refresh has placed the overlay over Safari's bars.
  CGEventTapEnable(tap, false);
  // Held weakly, so a tap that was replaced before the block runs is not added to the run loop.
  // The caller must keep the returned tap.
  std::weak_ptr<CFMachPort> port = tap;
  DispatchQueue::main().async([port] {
    if (auto tap = port.lock()) addToMainRunLoop(CFMachPortCreateRunLoopSource(tap));
  });
  return tap;
}

// Refreshes at once and again four times within 0.3 seconds. The follow-ups of an earlier event
// are cancelled first, so frequent events do not pile them up.
void OverlayViewController::fireFaviconUpdateRipple() {
  cancelPreviousPerformRequestsWithTarget(*this, fireSelector);
  refreshTabFavicons();
  // Its own selector, so that debouncing the refresh leaves the follow-ups in place while a bar
  // animates.
  for (double delay : {0.05, 0.1, 0.2, 0.3}) performSelector(fireSelector, nullptr, delay);
}

void OverlayViewController::fireFaviconUpdate() { refreshTabFavicons(); }

// Points the one temporary observer at the current window, its tab bar, its tabs and the extra
// elements. What it hears comes back through accessibilityObserverTriggered and can start the next
// refresh.
void OverlayViewController::prepareSafariWindowObservers(
    const std::shared_ptr<NSRunningApplication>& runningSafariApplication,
    const AXUIElementRef& frontAXWindow, const AXUIElementRef& tabBar,
    const std::vector<AXUIElementRef>& tabs, const std::vector<AXUIElementRef>& extraElements) {
  // Released before the new one is made, so the old window's registrations end even when there is
  // no application or the creation fails.
  safariTemporaryObserver = nullptr;
  AXObserverRef observer;
  if (runningSafariApplication &&
      AXObserverCreate(runningSafariApplication->processIdentifier(), accessibilityObserverTriggered,
                       &observer) == kAXErrorSuccess &&
      observer) {
    safariTemporaryObserver = observer;
    register_({"AXWindowMoved", "AXWindowResized"}, observer, frontAXWindow);
    register_({"AXCreated", "AXLayoutChanged"}, observer, tabBar);
    std::vector<std::string> tabNotifications{"AXValueChanged"};
    for (const auto& name : bulkNames()) tabNotifications.push_back(name);
    for (const auto& tab : tabs) register_(tabNotifications, observer, tab);
    const auto bulk = bulkNames();
    for (const auto& element : extraElements) register_(bulk, observer, element);
    addToMainRunLoop(AXObserverGetRunLoopSource(observer));
  }
  // Outside the condition on purpose: clicks on the bars are followed even when no window observer
  // could be made.
  for (const auto& tap : eventTaps) CGEventTapEnable(tap, true);
}

void OverlayViewController::refreshTabFavicons() {
  // This refresh takes the place of a scheduled one, which would only repeat the work.
  cancelPreviousPerformRequestsWithTarget(*this, refreshSelector);
  const NSInteger logVerbosity = NSUserDefaults::standardUserDefaults().integerForKey("logVerbosity");
  std::vector<std::string> logMessages{"refreshTabFavicons start " +
                                       doubleDescription(CACurrentMediaTime())};

  // Asking for the view of a controller that has not loaded it would load it, so isViewLoaded
  // comes first.
  auto window = isViewLoaded() ? view()->window() : nullptr;
  if (!window) {
    logMessages.push_back("refreshTabFavicons window not found");
  } else {
    // The old tab icons go before the frontmost application is looked at, so they disappear in the
    // branches that end in disable as well.
    removeTabIconViews();
    auto frontmost = NSWorkspace::sharedWorkspace().frontmostApplication();
    auto identifier = frontmost ? frontmost->bundleIdentifier() : std::nullopt;
    if (frontmost && frontmost->isActive() && identifier &&
        safariAppBundleIdentifiers().contains(*identifier)) {
      if (auto displayManager = displayManagerFor(*identifier)) {
        refreshWith(*displayManager, frontmost, logVerbosity, logMessages);
      } else {
        if (logVerbosity >= 3) logMessages.push_back("no display manager found for " + *identifier);
        disable();
      }
    } else {
      if (logVerbosity >= 3) {
        logMessages.push_back("active application is '" + identifier.value_or("(nil)") +
                              "', not Safari");
      }
      disable();
    }
  }

  // Messages are gathered during the refresh and written together at the end. Nothing is written
  // at level 0, which is also what an unset preference reads as; the reasons for disabling need
  // level 3.
  if (logVerbosity >= 1) {
    for (const auto& message : logMessages) NSLog("%@", message);
  }
}
