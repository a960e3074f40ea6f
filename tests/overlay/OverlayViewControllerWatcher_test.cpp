// Watching Safari: which notification leads to which refresh and when, the taps' bursts, the
// permission wait, and what a refresh writes to the system log. All on the manual clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "overlay/IconDisplayManager.h"
#include "overlay/OverlayViewController.h"
#include "platform/events/CGEvent.h"
#include "platform/foundation/DoubleDescription.h"
#include "platform/foundation/RunLoop.h"
#include "tests/overlay/OverlayTest.h"

namespace {

using overlay_testing::OverlayTest;
using sim::SafariNotice;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Expected times are sums of doubles, such as t + 0.02 + 0.05, so they are compared within 1e-9
// instead of bit for bit.
MATCHER_P(At, expected, "") { return std::abs(arg - expected) < 1e-9; }

// Builds one matcher per expected time. ElementsAreArray then checks number and order as well, and
// at({}) matches only an empty list.
std::vector<testing::Matcher<double>> at(std::initializer_list<double> times) {
  std::vector<testing::Matcher<double>> matchers;
  for (double t : times) matchers.push_back(At(t));
  return matchers;
}

// Common ground for the tests of what makes the controller refresh. A test sets up with watch(),
// notes the length of refreshTimes(), acts on the simulated Safari, moves the manual clock and
// then looks only at the refreshes recorded behind that length. Refreshes caused by the set-up
// therefore never count against a test.
class WatcherTest : public OverlayTest {
 protected:
  // A controller watching Safari, its window observers renewed as a refresh renews them; its
  // view is in no window, so refreshes leave the frames and taps alone.
  std::shared_ptr<OverlayViewController> watch(sim::Safari& safari) {
    auto controller = makeController();
    controller->setupSafariAppObservers();
    renewWindowObservers(*controller, safari, {scrollAreaElement(safari)});
    // Runs what the set-up left ready, so that it cannot spill into the count a test takes next.
    runLoop().runReady();
    return controller;
  }
  // Adds a scroll area only when Safari has none, so a test that calls watch() in a loop keeps
  // using the same one. The element is found by position: it has to be the last child of the
  // application element.
  AXUIElementRef scrollAreaElement(sim::Safari& safari) {
    if (safari.scrollAreas().empty()) safari.addScrollArea(CGRectMake(700, 700, 200, 100));
    runLoop().runReady();
    auto elements = children(AXUIElementCreateApplication(safari.pid()));
    return elements.back();
  }
  // Refreshes from now on.
  std::vector<double> refreshesSince(std::size_t before) {
    // Copies the tail of the recorded times. The count passed in must come from an earlier
    // refreshTimes(), since a larger one would start past the end.
    auto times = refreshTimes();
    return {times.begin() + static_cast<long>(before), times.end()};
  }
};

// Every name the watcher registers, where it is heard, and what it leads to.
TEST_F(WatcherTest, EachNotificationClearsAndRefreshesAsItsKindSays) {
  // insideCallback means that the refresh runs in the very pass that delivers the notification,
  // nextPass that it is put off with no delay and runs one pass later, and afterDelay that the
  // clock has to move first.
  enum When { insideCallback, nextPass, afterDelay, never };
  struct Case {
    const char* name;
    SafariNotice::Target target;
    bool clears;
    When when;
    // Seconds from the notification to the refresh. It stays 0 except for afterDelay, so posted +
    // delay is the expected time of every row that refreshes.
    double delay;
  };
  // The target counts as much as the name: AXValueChanged refreshes at once for a tab and does
  // nothing for a scroll area. Only notifications of the application or of a window clear the
  // icons, and a window move waits longer, 0.3 s against 0.05 s.
  const Case cases[] = {
      {"AXApplicationActivated", SafariNotice::Target::application, true, nextPass, 0},
      {"AXApplicationDeactivated", SafariNotice::Target::application, true, nextPass, 0},
      {"AXFocusedWindowChanged", SafariNotice::Target::application, true, nextPass, 0},
      {"AXFocusedUIElementChanged", SafariNotice::Target::application, false, afterDelay, 0.05},
      {"AXWindowMoved", SafariNotice::Target::window, true, afterDelay, 0.3},
      {"AXWindowResized", SafariNotice::Target::window, true, nextPass, 0},
      {"AXCreated", SafariNotice::Target::tabBar, false, insideCallback, 0},
      {"AXLayoutChanged", SafariNotice::Target::tabBar, false, insideCallback, 0},
      {"AXValueChanged", SafariNotice::Target::tab, false, insideCallback, 0},
      {"AXMoved", SafariNotice::Target::tab, false, afterDelay, 0.05},
      {"AXResized", SafariNotice::Target::tab, false, afterDelay, 0.05},
      {"AXUIElementDestroyed", SafariNotice::Target::tab, false, afterDelay, 0.05},
      {"AXMoved", SafariNotice::Target::scrollArea, false, afterDelay, 0.05},
      {"AXResized", SafariNotice::Target::scrollArea, false, afterDelay, 0.05},
      {"AXUIElementDestroyed", SafariNotice::Target::scrollArea, false, afterDelay, 0.05},
      // A scroll area's value is its scroll position, which moves no tab; nobody listens for titles.
      {"AXValueChanged", SafariNotice::Target::scrollArea, false, never, 0},
      {"AXTitleChanged", SafariNotice::Target::window, false, never, 0},
  };
  auto& safari = launchSafari();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on target " + std::to_string(static_cast<int>(c.target)));
    // Ten seconds is far beyond the longest delay in the table, so no request of the case before
    // can fall into this one.
    runLoop().runUntil(now() + 10);
    auto controller = watch(safari);
    // The pool sizes checked below, 2 and 1, count on containers and pools that start empty in
    // each case.
    fill(*tabContainer, 2);
    fill(*bookmarkContainer, 1);
    const std::size_t before = refreshTimes().size();
    const double posted = now();
    const auto& window = safari.windows()[0];
    // Tabs and scroll areas are addressed by their own id. The application, a window and the tab
    // bar need no element, so they get 0.
    const int element = c.target == SafariNotice::Target::tab          ? window.tabs[1].id
                        : c.target == SafariNotice::Target::scrollArea ? safari.scrollAreas()[0].id
                                                                       : 0;
    safari.postAccessibilityNotice({c.target, window.id, element, c.name});

    // Exactly one pass, so that the checks below see the state after the callback and before any
    // refresh that was put off.
    const bool delivered = runLoop().runPass();
    if (c.when != never) {
      ASSERT_TRUE(delivered) << "the pass that delivers the notification";
    }
    EXPECT_EQ(refreshesSince(before).size(), c.when == insideCallback ? 1u : 0u);
    // No deferred refresh has run yet, so containers found empty here were emptied by the callback
    // itself.
    EXPECT_EQ(tabContainer->subviews().empty(), c.clears);
    EXPECT_EQ(bookmarkContainer->subviews().empty(), c.clears);
    if (c.clears) {
      // Cleared icon views are not thrown away but moved to the pools, where they can be used
      // again.
      EXPECT_EQ(controller->tabImageViewCache.size(), 2u);
      EXPECT_EQ(controller->bookmarkImageViewCache.size(), 1u);
    }
    if (c.when == nextPass) {
      // The manual clock stands still between passes, so a refresh put off without delay still
      // carries the time of the notification.
      runLoop().runPass();
      EXPECT_THAT(refreshesSince(before), ElementsAreArray(at({posted})));
    }
    runLoop().runUntil(posted + 1);
    // One second covers every delay in the table. The whole list is compared, so a second refresh
    // fails the case just as a missing one does; AXWindowMoved, for example, must give posted +
    // 0.3 and nothing else.
    EXPECT_THAT(refreshesSince(before), ElementsAreArray(c.when == never ? at({}) : at({posted + c.delay})));
  }
}

// Each move replaces the request of the one before. Moves at t, t + 0.01 and t + 0.02 would
// otherwise refresh at t + 0.05, t + 0.06 and t + 0.07; only the last of these may remain.
TEST_F(WatcherTest, ABurstOfTabMovesEndsInOneRefreshAfterTheLast) {
  auto& safari = launchSafari();
  auto controller = watch(safari);
  const std::size_t before = refreshTimes().size();
  const double t = now();
  for (double offset : {0.0, 0.01, 0.02}) {
    runLoop().runUntil(t + offset);
    postOnTab(safari, 2, "AXMoved");
  }
  runLoop().runUntil(t + 1);
  EXPECT_THAT(refreshesSince(before), ElementsAreArray(at({t + 0.02 + 0.05})));
}

// Clearing does not wait but the refresh does, so no icon stays at an old place while the window
// is dragged. The moves come at t, t + 0.1 and t + 0.25, each gap shorter than the 0.3 s delay, so
// the wait starts anew each time and ends at t + 0.55.
TEST_F(WatcherTest, MovingTheWindowClearsAtOnceAndRefreshesAfterTheLastMove) {
  auto& safari = launchSafari();
  auto controller = watch(safari);
  fill(*tabContainer, 3);
  fill(*bookmarkContainer, 2);
  const std::size_t before = refreshTimes().size();
  const double t = now();
  safari.moveWindow(safari.windows()[0].id, {200, 100});
  // Delivers the notification without moving the clock, which shows that clearing needs no delay.
  runLoop().runReady();
  EXPECT_TRUE(tabContainer->subviews().empty());
  EXPECT_TRUE(bookmarkContainer->subviews().empty());
  for (double offset : {0.1, 0.25}) {
    runLoop().runUntil(t + offset);
    // The x position becomes 210 and then 225, so each call really moves the window.
    safari.moveWindow(safari.windows()[0].id, {200 + 100 * offset, 100});
  }
  runLoop().runUntil(t + 2);
  EXPECT_THAT(refreshesSince(before), ElementsAreArray(at({t + 0.25 + 0.3})));
}

// The resize at t asks for a refresh at t + 0.05. The value change at t + 0.01 refreshes inside
// its callback, and that refresh takes the waiting request with it.
TEST_F(WatcherTest, ASelectionChangeRefreshesAtOnceAndCancelsThePendingRequest) {
  auto& safari = launchSafari();
  auto controller = watch(safari);
  const std::size_t before = refreshTimes().size();
  const double t = now();
  postOnTab(safari, 1, "AXResized");
  runLoop().runUntil(t + 0.01);
  postOnTab(safari, 1, "AXValueChanged");
  // A single pass is enough because this refresh is not put off.
  runLoop().runPass();
  EXPECT_THAT(refreshesSince(before), ElementsAreArray(at({t + 0.01})));
  runLoop().runUntil(t + 1);
  EXPECT_THAT(refreshesSince(before), ElementsAreArray(at({t + 0.01}))) << "the 0.05 s request is gone";
}

// With the renewal inside watch() the observers are set up three times here. AXValueChanged is the
// notification to test with, since it refreshes inside the callback: three live observers would
// give three refreshes, while delayed requests would replace one another and hide the leftovers.
TEST_F(WatcherTest, AWindowObserverIsRenewedNotAdded) {
  auto& safari = launchSafari();
  auto controller = watch(safari);
  renewWindowObservers(*controller, safari);
  renewWindowObservers(*controller, safari);
  const std::size_t before = refreshTimes().size();
  postOnTab(safari, 0, "AXValueChanged");
  runLoop().runPass();
  EXPECT_EQ(refreshesSince(before).size(), 1u) << "only the newest per-window observer hears it";
}

TEST_F(WatcherTest, AWindowObserverThatCannotBeMadeLeavesNoneButStillEnablesTheTaps) {
  auto& safari = launchSafari();
  auto controller = watch(safari);
  // A weak pointer shows whether the controller really lets the old observer go, without keeping
  // it alive.
  std::weak_ptr<AXObserver> previous = controller->safariTemporaryObserver;
  ASSERT_FALSE(previous.expired());
  // Setting up the window observers in watch() has enabled the tap. It is switched off by hand so
  // that finding it on again can only come from the call below.
  CGEventTapEnable(controller->eventTaps.at(0), false);
  // The elements belong to the running Safari and are usable; only the process identifier passed
  // with them is not.
  auto elements = elementsOf(safari);
  // No observer can be made for a process identifier of 0.
  auto ghost = std::make_shared<NSRunningApplication>(0, "Safari", "com.apple.Safari", "/Applications/Safari.app");
  controller->prepareSafariWindowObservers(ghost, elements.window, elements.tabBar, elements.tabs, {});
  EXPECT_FALSE(controller->safariTemporaryObserver);
  EXPECT_TRUE(previous.expired());
  EXPECT_TRUE(CGEventTapIsEnabled(controller->eventTaps.at(0)));
  const std::size_t before = refreshTimes().size();
  // With the old observer gone and no new one made, nobody is left to hear a change on a tab.
  postOnTab(safari, 0, "AXValueChanged");
  runLoop().runUntil(now() + 1);
  EXPECT_THAT(refreshesSince(before), IsEmpty());
}

// A tap reacts only to points inside the bar frames the controller knows. The view of a watching
// controller is in no window, so no refresh fills in those frames, and the tests set them by hand.
class TapTest : public WatcherTest {
 protected:
  // Needs a first window that has a layout and at least one tab.
  CGPoint inTabBar(const sim::Safari& safari) {
    // The selected tab: clicking it changes nothing in Safari, so only the tap reacts.
    auto frame = safari.layout(safari.windows()[0].id)->tabs[0].frame;
    return middle(frame);
  }
};

TEST_F(TapTest, AClickInTheTabBarRefreshesInABurstAndItsMouseUpStartsAnother) {
  auto& safari = launchSafari();
  auto controller = watch(safari);
  controller->tabBarFrame = tabBarFrame(safari);
  const std::size_t before = refreshTimes().size();
  const double t = now();
  input().mouseDown(inTabBar(safari));
  runLoop().runUntil(t + 0.08);
  input().mouseUp(inTabBar(safari));
  runLoop().runUntil(t + 1);
  EXPECT_THAT(refreshesSince(before),
              ElementsAreArray(at({t, t + 0.05, t + 0.08, t + 0.13, t + 0.18, t + 0.28, t + 0.38})));
}

TEST_F(TapTest, OnlyLeftClicksAndScrollsInsideABarStartABurst) {
  struct Case {
    const char* what;
    // Either frame may be unknown. One known bar is enough for a burst, and an unknown one matches
    // no point.
    bool tabBarKnown;
    bool favoritesBarKnown;
    std::function<void(sim::Safari&)> act;
    bool bursts;
  };
  // The actions run later, inside the loop, so each point is worked out from Safari's layout at
  // that moment.
  const Case cases[] = {
      {"left mouse down in the tab bar", true, false,
       [this](sim::Safari& s) { input().mouseDown(inTabBar(s)); }, true},
      {"scroll in the tab bar", true, false, [this](sim::Safari& s) { input().scroll(inTabBar(s)); }, true},
      {"left mouse down in the Favorites bar, the only frame known", false, true,
       [this](sim::Safari& s) { input().mouseDown(middle(favoritesBarFrame(s))); }, true},
      {"scroll outside both bars", true, true,
       [this](sim::Safari& s) { input().scroll(middle(s.layout(s.windows()[0].id)->content)); }, false},
      {"right click in the tab bar", true, true,
       [this](sim::Safari& s) { input().click(inTabBar(s), sim::MouseButton::right); }, false},
      {"key press", true, true, [this](sim::Safari&) { input().key("a"); }, false},
      {"left mouse down in the tab bar before any frame is known", false, false,
       [this](sim::Safari& s) { input().mouseDown(inTabBar(s)); }, false},
  };
  auto& safari = launchSafari();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runLoop().runUntil(now() + 10);
    input().mouseUp(inTabBar(safari));  // ends a press of the case before
    // Lets whatever the release set off run out before the next controller is made and counted.
    runLoop().runUntil(now() + 10);
    auto controller = watch(safari);
    // Set after watch() and before the count, so that the action is the first event to meet a
    // known frame.
    if (c.tabBarKnown) controller->tabBarFrame = tabBarFrame(safari);
    if (c.favoritesBarKnown) controller->favoritesBarFrame = favoritesBarFrame(safari);
    const std::size_t before = refreshTimes().size();
    const double t = now();
    c.act(safari);
    runLoop().runUntil(t + 1);
    if (c.bursts) {
      // With no second event to cut it short, the burst runs through all of its five refreshes.
      EXPECT_THAT(refreshesSince(before), ElementsAreArray(at({t, t + 0.05, t + 0.1, t + 0.2, t + 0.3})));
    } else {
      EXPECT_THAT(refreshesSince(before), IsEmpty());
    }
  }
}

// An alert or a menu being tracked runs the loop modally: Safari's changes and the user's clicks
// must still be heard then, not only once the default mode returns.
TEST_F(TapTest, ObserversAndTapsAreHeardDuringAModalRun) {
  struct Case {
    const char* what;
    std::function<void(sim::Safari&)> act;
    bool clears;
    // What is expected while the loop runs modally, not what follows once the default mode is
    // back.
    bool refreshes;
  };
  // The focused window change clears in its callback, but the refresh it puts off to a later pass
  // is not run by modal passes; hence it clears and does not refresh. The other two refresh
  // directly from their callback.
  const Case cases[] = {
      {"application observer", [](sim::Safari& s) {
         s.postAccessibilityNotice({SafariNotice::Target::application, s.windows()[0].id, 0,
                                    "AXFocusedWindowChanged"});
       }, true, false},
      {"per-window observer", [this](sim::Safari& s) { postOnTab(s, 1, "AXValueChanged"); },
       false, true},
      {"event tap", [this](sim::Safari& s) { input().mouseDown(inTabBar(s)); }, false, true},
  };
  auto& safari = launchSafari();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runLoop().runUntil(now() + 10);
    input().mouseUp(inTabBar(safari));  // ends a press of the case before
    runLoop().runUntil(now() + 10);
    auto controller = watch(safari);
    controller->tabBarFrame = tabBarFrame(safari);
    fill(*tabContainer, 2);
    const std::size_t before = refreshTimes().size();
    const double t = now();
    c.act(safari);
    // Passes are run until none finds work, and the clock does not move. Of the tap's burst only
    // the first refresh, at t, can therefore show up.
    while (runLoop().runModalPass()) {
    }
    EXPECT_EQ(tabContainer->subviews().empty(), c.clears);
    EXPECT_THAT(refreshesSince(before), ElementsAreArray(c.refreshes ? at({t}) : at({})));
  }
}

TEST_F(TapTest, TapsStartDisabledAreEnabledByTheWindowObserversAndStoppedByDisable) {
  auto& safari = launchSafari();
  auto controller = makeController();
  controller->setupSafariAppObservers();
  runLoop().runReady();
  ASSERT_EQ(controller->eventTaps.size(), 1u);
  controller->tabBarFrame = tabBarFrame(safari);
  // Makes a full click and waits a second, so that a burst is over before the refreshes are
  // counted and cannot leak into the next call.
  auto clicks = [&] {
    const std::size_t before = refreshTimes().size();
    input().click(inTabBar(safari));
    runLoop().runUntil(now() + 1);
    return refreshesSince(before).size();
  };
  EXPECT_FALSE(CGEventTapIsEnabled(controller->eventTaps[0]));
  // The frame is already known, so the silence comes from the disabled tap alone.
  EXPECT_EQ(clicks(), 0u);

  renewWindowObservers(*controller, safari);
  EXPECT_TRUE(CGEventTapIsEnabled(controller->eventTaps[0]));
  // Only whether the click is heard matters here; the exact times belong to the burst tests.
  EXPECT_GT(clicks(), 0u);

  controller->disable();
  EXPECT_EQ(clicks(), 0u) << "the former tab-bar frame is forgotten";
  // Giving the frame back removes the first reason for silence, so the second count of 0 proves
  // that the tap itself is off.
  controller->tabBarFrame = tabBarFrame(safari);
  EXPECT_EQ(clicks(), 0u) << "and the taps are off";
}

// Calls the callback directly, without a run loop or a proxy. Each call has to return the very
// event it was given, because an active tap that returns null removes the event from the stream.
TEST_F(TapTest, TheTapWatchesOnlyBarEventsAndPassesEverythingOn) {
  auto controller = makeController();
  controller->tabBarFrame = CGRectMake(0, 0, 100, 20);
  // The point lies inside the 100 by 20 frame, so position is never the reason for a missing
  // refresh.
  auto event = std::make_shared<CGEvent>(kCGEventLeftMouseDown, CGPoint{10, 10});
  EXPECT_EQ(tabBarManipulationEventTapCallback(nullptr, kCGEventTapDisabledByTimeout, event, controller.get()), event);
  EXPECT_EQ(tabBarManipulationEventTapCallback(nullptr, kCGEventLeftMouseDown, event, nullptr), event);
  // Neither the notice that the tap timed out nor a call without a controller may refresh,
  // although the event itself would qualify.
  EXPECT_THAT(refreshTimes(), IsEmpty());
  EXPECT_EQ(tabBarManipulationEventTapCallback(nullptr, kCGEventLeftMouseDown, event, controller.get()), event);
  // Just the first refresh of the burst: the clock has not moved, so the later ones are still
  // waiting.
  EXPECT_EQ(refreshTimes().size(), 1u);
}

// Both browsers run, but the count of 1 stands for Safari alone. When Safari quits, the count
// falls to 0 although the Technology Preview is still running.
TEST_F(WatcherTest, ObserversAndTapsFollowTheRunningSafaris) {
  browsers().install(sim::kSafariTechnologyPreviewBundleIdentifier, "12.0");  // not served
  auto& safari = launchSafari();
  browsers().launch(sim::kSafariTechnologyPreviewBundleIdentifier);
  auto controller = makeController();
  controller->viewDidLoad();
  runLoop().runReady();
  EXPECT_EQ(controller->safariAppObservers.size(), 1u);
  EXPECT_EQ(controller->eventTaps.size(), 1u);

  applications().quit(safari.pid());
  runLoop().runReady();
  EXPECT_TRUE(controller->safariAppObservers.empty()) << "renewed when an application quits";
  EXPECT_TRUE(controller->eventTaps.empty());

  launchSafari();
  // Safari is asked for twice, and still one observer and one tap are expected.
  browsers().launch(sim::kSafariBundleIdentifier);
  runLoop().runReady();
  EXPECT_EQ(controller->safariAppObservers.size(), 1u) << "and when one is launched";
  EXPECT_EQ(controller->eventTaps.size(), 1u);
}

// Without the permission the set-up only asks to be run again 5 s later. The times traced here are
// t + 5, then t + 10 after the first failed try, then t + 12 once an application starts at t + 7.
TEST_F(WatcherTest, WithoutPermissionTheSetUpWaitsAndAnyLaunchRestartsTheWait) {
  auto& safari = launchSafari();
  mac().accessibilityTrusted = false;
  auto controller = makeController();
  controller->viewDidLoad();
  runLoop().runReady();
  const double t = now();
  auto pendingSetUps = [&] { return runLoop().pendingPerformTimes(controller.get(), "setupSafariAppObservers"); };
  EXPECT_THAT(pendingSetUps(), ElementsAreArray(at({t + 5})));
  runLoop().runUntil(t + 5);
  EXPECT_THAT(pendingSetUps(), ElementsAreArray(at({t + 10})));

  runLoop().runUntil(t + 7);
  // TextEdit is no browser, yet its launch replaces the request for t + 10 with one for t + 12;
  // the two do not stand side by side.
  applications().launchProcess("TextEdit", "com.apple.TextEdit", "/Applications/TextEdit.app");
  runLoop().runReady();
  EXPECT_THAT(pendingSetUps(), ElementsAreArray(at({t + 12})));
  EXPECT_TRUE(controller->safariAppObservers.empty());
  EXPECT_TRUE(controller->eventTaps.empty());
  EXPECT_THAT(refreshTimes(), IsEmpty());

  // Granting the permission triggers nothing by itself. The next try, due at t + 12, finds it and
  // sets up, which is why the one refresh carries that time although the clock runs on to t + 20.
  mac().accessibilityTrusted = true;
  runLoop().runUntil(t + 20);
  EXPECT_THAT(pendingSetUps(), IsEmpty());
  EXPECT_EQ(controller->safariAppObservers.size(), 1u);
  EXPECT_EQ(controller->eventTaps.size(), 1u);
  EXPECT_THAT(refreshTimes(), ElementsAreArray(at({t + 12})));
  (void)safari;
}

// These tests call refreshTabFavicons() themselves, without observers or taps, so that what they
// see comes from the refresh alone.
class RefreshLogTest : public OverlayTest {
 protected:
  std::vector<std::string> linesAfterStart() {
    const auto& messages = logMessages();
    if (messages.empty()) return {};
    EXPECT_EQ(messages[0], "refreshTabFavicons start " + doubleDescription(now()));
    return {messages.begin() + 1, messages.end()};
  }
};

TEST_F(RefreshLogTest, WritesExactlyTheLinesOfItsLevel) {
  // What the refresh finds when it runs. In noWindow it is the controller's view that has no
  // window; for the others the view is placed in one.
  enum Front { noWindow, finder, nothing, inactiveSafari, technologyPreview, unservedSafari, safariNoIcons };
  struct Case {
    const char* what;
    long verbosity;
    Front front;
    std::vector<std::string> lines;  // after the start line; none at all at level 0
  };
  // Level 1 writes the start line and a missing window, while the reason for leaving an
  // application alone appears in the level 3 rows: Finder gives no second line at 1 and one at 3.
  const Case cases[] = {
      {"level 0", 0, noWindow, {}},
      {"no window, level 1", 1, noWindow, {"refreshTabFavicons window not found"}},
      {"Finder, level 1", 1, finder, {}},
      {"Finder, level 3", 3, finder, {"active application is 'com.apple.finder', not Safari"}},
      {"no frontmost application", 3, nothing, {"active application is '(nil)', not Safari"}},
      {"Safari in front but not active", 3, inactiveSafari,
       {"active application is 'com.apple.Safari', not Safari"}},
      {"Technology Preview without its display manager", 3, technologyPreview,
       {"no display manager found for com.apple.SafariTechnologyPreview"}},
      {"Safari of a version that draws its own icons", 3, unservedSafari,
       {"active application is 'com.apple.Safari', not Safari"}},
      // The display manager's messages go into the same list, behind the start line.
      {"Safari in front with every icon turned off", 3, safariNoIcons, {"no icon drawing enabled"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    relaunchApplication();
    runLoop().runUntil(now() + 1);
    // Settings and installed versions are written anew in every round, so no case inherits them
    // from the one before.
    NSUserDefaults::standardUserDefaults().setInteger(c.verbosity, "logVerbosity");
    NSUserDefaults::standardUserDefaults().setBool(c.front == safariNoIcons, "tabFaviconsDisabled");
    browsers().install(sim::kSafariBundleIdentifier, c.front == unservedSafari ? "12.1" : "11.1.2");
    browsers().install(sim::kSafariTechnologyPreviewBundleIdentifier, "11.1.2");
    auto controller = makeController();
    std::shared_ptr<OverlayWindow> window;
    if (c.front != noWindow) window = placeInWindow(controller);
    // A marker: whether this frame is still there after the refresh tells whether the overlay was
    // disabled.
    controller->tabBarFrame = CGRectMake(0, 0, 10, 10);
    switch (c.front) {
      // Shares Finder's set-up on purpose. The line expected is still the one about the missing
      // window, so that check comes before the look at the active application.
      case noWindow:
      case finder:
        applications().activate(applications().launchProcess("Finder", "com.apple.finder")->pid);
        break;
      case nothing:
        applications().setFrontmost(std::nullopt);
        break;
      case inactiveSafari:
        launchSafari();
        // Safari stays the application named in the log line, but being in front is not enough; it
        // also has to be active.
        applications().deactivate();
        break;
      case technologyPreview:
        launchSafari(sim::kSafariTechnologyPreviewBundleIdentifier);
        break;
      case unservedSafari:
        launchSafari();
        break;
      case safariNoIcons:
        launchSafari();
        controller->regularDisplayManager = IconDisplayManager::init("com.apple.Safari", {}, {}, {});
        break;
    }
    runLoop().runReady();
    // Counted after the pending work has run, so that messages of the set-up do not mix with those
    // of the refresh.
    const std::size_t logged = logMessages().size();
    controller->refreshTabFavicons();
    const std::vector<std::string> all(logMessages().begin() + static_cast<long>(logged), logMessages().end());
    if (c.verbosity == 0) {
      EXPECT_THAT(all, IsEmpty());
      continue;
    }
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0], "refreshTabFavicons start " + doubleDescription(now()));
    EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end()), c.lines);
    // Each case with a window ends without icons to draw, and each has to disable the overlay,
    // whatever the reason.
    if (window) {
      EXPECT_FALSE(window->isVisible()) << "disabled";
      EXPECT_FALSE(controller->tabBarFrame);
    } else {
      EXPECT_TRUE(controller->tabBarFrame) << "without a window nothing is disabled";
    }
  }
}

// No Safari runs, so this refresh ends in disabling the overlay. Even so the tab icons go to their
// pool first, while the Favorites bar icons stay in their container.
TEST_F(RefreshLogTest, EmptiesTheTabIconsButLeavesTheFavoritesBarIcons) {
  auto controller = makeController();
  auto window = placeInWindow(controller);
  fill(*tabContainer, 2);
  fill(*bookmarkContainer, 2);
  controller->refreshTabFavicons();
  EXPECT_TRUE(tabContainer->subviews().empty());
  EXPECT_EQ(controller->tabImageViewCache.size(), 2u);
  EXPECT_EQ(bookmarkContainer->subviews().size(), 2u);
}

// The request is due at 0.05 s, the direct refresh comes at 0. If the request survived, the second
// that follows would show two refreshes.
TEST_F(RefreshLogTest, ARefreshCancelsThePendingRequest) {
  auto controller = makeController();
  controller->observerTriggered(false, 0.05);
  controller->refreshTabFavicons();
  runLoop().runUntil(now() + 1);
  EXPECT_EQ(refreshTimes().size(), 1u);
}

}  // namespace

namespace {

// The whole road: the load step, the deferred start, and the flavour's display manager placing
// the overlay over Safari's front window, then letting it go when another application is active.
TEST_F(WatcherTest, ARefreshWithSafariInFrontIsHandedToItsDisplayManager) {
  auto& safari = launchSafari();
  auto controller = makeController();
  auto window = placeInWindow(controller);
  // Hidden first, so that a visible window below can only be the work of the refresh.
  window->orderOut(nullptr);
  controller->viewDidLoad();
  // One pass covers the deferred start and the refresh that comes with it.
  runLoop().runPass();

  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(controller->tabBarFrame);
  EXPECT_EQ(*controller->tabBarFrame, tabBarFrame(safari));
  ASSERT_EQ(controller->eventTaps.size(), 1u);
  EXPECT_TRUE(CGEventTapIsEnabled(controller->eventTaps[0])) << "the per-window observers were renewed";
  EXPECT_TRUE(controller->safariTemporaryObserver);

  applications().activate(applications().launchProcess("Finder", "com.apple.finder")->pid);
  // The overlay has to go without any further call: the application observer hears Safari being
  // deactivated and leads to the refresh that disables it.
  runLoop().runUntil(now() + 0.5);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(controller->tabBarFrame);
  EXPECT_FALSE(CGEventTapIsEnabled(controller->eventTaps[0]));
}

}  // namespace
