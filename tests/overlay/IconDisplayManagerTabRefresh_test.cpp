/*
 * Drives the display manager's tab-bar refresh against a simulated Safari and checks what the call
 * leaves behind: the overlay's frame and visibility, the bar frames recorded on the controller,
 * log messages, event taps, the observer and the next queued refresh. A test launches Safari,
 * chooses settings, refreshes, and then compares the recorded frames with the simulated window's
 * layout. Favorites-bar work is queued on the run loop, so its results appear after the loop has
 * run and not right after the call. Time comes from the simulated clock, which lets tests compare
 * due times exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/events/CGEvent.h"
#include "platform/foundation/DoubleDescription.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/RectDescription.h"
#include "tests/overlay/BarRefreshTest.h"

namespace {

using namespace bar_refresh_test;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

const CGRect safariFrame = CGRectMake(100, 60, 1200, 800);

class TabRefreshTest : public BarRefreshTest {
 protected:
  // The base fixture's display manager is replaced by one that uses this test's store. The stored
  // verbosity equals the default argument of refresh().
  TabRefreshTest() {
    makeDisplayManager({store});
    store->answer("http://www.example.com/", squareIcon());
    setDefault("logVerbosity", PropertyList(std::int64_t{1}));
  }

  // Several expectations depend on this content: three tabs give the "fetched 3" message, and the
  // single bookmark gives the one icon expected in the Favorites bar. Change the counts there when
  // changing the lists here.
  sim::Safari& launchSafariWithTabs(bool fullScreen = false) {
    return launchSafari({{safariFrame,
                          fullScreen,
                          {{"Example Domain", "https://www.example.com/", true},
                           {"Old site", "http://old.example.org/"},
                           {"News", "https://news.example.net/"}},
                          {{"Example", "www.example.com/"}}}});
  }

  void settings(bool tabFaviconsDisabled, bool bookmarkFaviconsEnabled) {
    setDefault("tabFaviconsDisabled", PropertyList(tabFaviconsDisabled));
    setDefault("bookmarkFaviconsEnabled", PropertyList(bookmarkFaviconsEnabled));
  }

  // Calls the display manager directly, so the controller's "start" line is not logged and
  // controllerRefreshes() does not count the call. The result holds just the messages of this one
  // call. Cancelling first matters to tests that refresh twice: they expect a single pending
  // request, or none once both icon kinds are off.
  std::vector<std::string> refresh(NSInteger logVerbosity = 1) {
    // As the controller's own refresh does before it hands over.
    NSObject::cancelPreviousPerformRequestsWithTarget(*controller, "refreshTabFavicons");
    std::vector<std::string> messages;
    manager->refreshTabFavicons(controller, overlayWindow, safariApplication, logVerbosity, messages);
    return messages;
  }

  // These are absolute times on the simulated clock, not delays, which is why expectations are
  // written as now() plus the delay.
  std::vector<double> pendingRefreshes() {
    return runLoop().pendingPerformTimes(controller.get(), "refreshTabFavicons");
  }
  // The controller's refreshes that have run, by their first log line.
  std::size_t controllerRefreshes() {
    std::size_t count = 0;
    // The comparison yields a bool, which adds 0 or 1. The start time after the prefix is left out
    // of the match, so runs at different times all count.
    for (const auto& message : logged()) count += message.starts_with("refreshTabFavicons start ");
    return count;
  }
  // A tap the way the controller's set-up makes them: disabled.
  CFMachPortRef addEventTap() {
    // Safari must have been launched already, because the tap is made for its process ID.
    auto tap = controller->createEventTapForSafariPID(safari->pid());
    controller->eventTaps.push_back(tap);
    return tap;
  }

  AXUIElementRef frontWindowElement() {
    return toAXUIElement(subscript(AXUIElementCreateApplication(safari->pid()),
                                   NSAccessibilityFocusedWindowAttribute));
  }
  // Safari's own element for one of the front window's children, found by its role.
  std::shared_ptr<sim::AXNode> frontChild(std::string_view role) {
    // Returns the node behind the element, so a test can redefine what Safari reports. The lookup
    // runs afresh on each call: once a child's role has been redefined, it can no longer be found
    // under the old one.
    return firstWith(frontWindowChildren(), role)->node();
  }
  // The value is captured by copy, so the getter stays valid after the caller's argument is gone.
  // An empty optional stands for an attribute without a value.
  static sim::AXNode::Getter constant(std::optional<AXAttributeValue> value) {
    return [value] { return value; };
  }

  // The message ends with the current simulated time, so call this before the run loop moves the
  // clock past the refresh being checked.
  std::string tabsFetched(std::size_t count) {
    return "refreshTabFavicons fetched " + std::to_string(count) + " Accessibility tab objects " +
           doubleDescription(now());
  }

  // Member initializers run before the constructor's body, so the store already exists when
  // makeDisplayManager receives it.
  std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
};

TEST_F(TabRefreshTest, TheOverlayTakesSafarisFrontWindowAndTheTabBarFrameIsRecorded) {
  launchSafariWithTabs();
  // The second window has a different frame, so the frame check below can tell whether the overlay
  // followed the front window. Opening it puts it in front; the first window is then last in the
  // list, which is why back() finds it.
  safari->openWindow({CGRectMake(300, 200, 600, 400), false, {{"Behind", "https://behind.example/"}}, {}});
  safari->focusWindow(safari->windows().back().id);  // the first window is in front again
  const auto tap = addEventTap();
  // Starting from a disabled tap is what makes the later check prove that the refresh enabled it.
  ASSERT_FALSE(CGEventTapIsEnabled(tap));

  const auto messages = refresh();

  EXPECT_EQ(overlayWindow->frame(), safariFrame);
  EXPECT_TRUE(overlayWindow->isVisible());
  EXPECT_EQ(controller->tabBarFrame, frontLayout().tabBar);
  EXPECT_EQ(controller->favoritesBarFrame, std::nullopt);
  EXPECT_THAT(pendingRefreshes(), ElementsAre(now() + 2.0));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), tabsFetched(3));
  EXPECT_THAT(messages, Not(Contains(StartsWith("refreshTabFavicons overlayWindowFrames"))));
  EXPECT_TRUE(CGEventTapIsEnabled(tap));
  EXPECT_TRUE(controller->safariTemporaryObserver);
}

// The whole road from the controller: one refresh, its log, the Favorites bar after that log,
// and the next refresh two seconds later.
TEST_F(TabRefreshTest, TheControllersRefreshIsFollowedByTheFavoritesBarAndByTheNextRefresh) {
  launchSafariWithTabs();
  mac().service<sim::Applications>().activate(safari->pid());
  setDefault("bookmarkFaviconsEnabled", PropertyList(true));
  const double start = now();

  controller->refreshTabFavicons();

  // This is a copy, so its size marks where the lines written later by the run loop begin.
  const auto written = logged();
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(written[0], "refreshTabFavicons start " + doubleDescription(start));
  EXPECT_EQ(written[1], tabsFetched(3));
  EXPECT_THAT(written.back(), StartsWith("refreshTabFavicons end with "));
  EXPECT_EQ(overlayWindow->frame(), safariFrame);

  runLoop().runReady();
  // The two iterators come from separate calls, so this relies on logged() handing back the same
  // container each time.
  EXPECT_THAT(std::vector(logged().begin() + written.size(), logged().end()),
              ElementsAre("refreshBookmarkFavicons done with 1 favorites drawn"));
  EXPECT_EQ(iconScreenFrames(*bookmarkContainer).size(), 1u);

  // Running up to the due time includes the request due at exactly that moment: the direct call
  // and this one make two refreshes, and the second queues the next for start + 4.0.
  runLoop().runUntil(start + 2.0);
  EXPECT_EQ(controllerRefreshes(), 2u);
  EXPECT_THAT(logged(), Contains("refreshTabFavicons start " + doubleDescription(start + 2.0)));
  EXPECT_THAT(pendingRefreshes(), ElementsAre(start + 4.0)) << "one pending request, never more";
}

// The display manager may be replaced before the queued run comes: the run keeps it alive.
TEST_F(TabRefreshTest, TheQueuedFavoritesBarRefreshHoldsTheDisplayManager) {
  launchSafariWithTabs();
  settings(false, true);
  const std::weak_ptr<IconDisplayManager> queuedManager = manager;

  refresh();
  // The test's two owning references are dropped here, and the weak pointer adds none. If the
  // manager is still alive at the assertion below, the queued run must be holding it.
  controller->regularDisplayManager = nullptr;
  manager = nullptr;
  ASSERT_FALSE(queuedManager.expired());
  runLoop().runReady();

  EXPECT_EQ(controller->favoritesBarFrame, frontLayout().favoritesBar);
  EXPECT_EQ(iconScreenFrames(*bookmarkContainer).size(), 1u);
  EXPECT_TRUE(queuedManager.expired()) << "let go once the run is done";
}

TEST_F(TabRefreshTest, ThePerWindowObserversHearTheFrontWindowsTabs) {
  launchSafariWithTabs();
  refresh();
  const auto firstObserver = controller->safariTemporaryObserver;
  ASSERT_EQ(controllerRefreshes(), 0u);

  // The regular refresh is not due for another two seconds, and runReady() does not advance to it.
  // A controller refresh counted here therefore comes from the observer hearing the tab change.
  safari->selectTab(frontID(), 2);
  runLoop().runReady();
  EXPECT_GE(controllerRefreshes(), 1u) << "a tab's value change reached the controller";

  refresh();
  EXPECT_NE(controller->safariTemporaryObserver, firstObserver) << "renewed on every refresh";
}

TEST_F(TabRefreshTest, TheTwoSettingsDecideWhatIsDone) {
  struct Case {
    const char* what;
    bool tabFaviconsDisabled;
    bool bookmarkFaviconsEnabled;
    bool placed;           // the overlay is over Safari's window
    bool observers;        // renewed, taps enabled
    bool favoritesQueued;  // the Favorites bar is refreshed after the call
  };
  // The rows cover the combinations with at least one icon kind on; both off has a test of its
  // own. Observers and taps follow the tab-icon setting, while the queued run follows the bookmark
  // setting, so each can be on without the other.
  const Case cases[] = {
      {"tab icons only", false, false, true, true, false},
      {"Favorites-bar icons only", true, true, true, false, true},
      {"both", false, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    launchSafariWithTabs();
    const auto tap = addEventTap();
    settings(c.tabFaviconsDisabled, c.bookmarkFaviconsEnabled);
    // A planted view stands in for an icon from an earlier refresh, so the test can see whether it
    // is removed during the call or left for the queued run.
    const auto previousIcon = std::make_shared<NSImageView>();
    bookmarkContainer->addSubview(previousIcon);

    const auto messages = refresh();

    EXPECT_THAT(pendingRefreshes(), ElementsAre(now() + 2.0));
    EXPECT_EQ(overlayWindow->frame(), safariFrame);
    EXPECT_EQ(controller->tabBarFrame, frontLayout().tabBar);
    EXPECT_EQ(CGEventTapIsEnabled(tap), c.observers);
    EXPECT_EQ(controller->safariTemporaryObserver != nullptr, c.observers);
    if (c.tabFaviconsDisabled) {
      EXPECT_THAT(messages, ElementsAre("refreshTabFavicons tabFaviconsEnabled is false"));
    }
    // Without Favorites-bar icons the old ones go at once; with them, the queued run takes them.
    EXPECT_EQ(previousIcon->superview() == nullptr, !c.bookmarkFaviconsEnabled);
    EXPECT_EQ(controller->favoritesBarFrame, std::nullopt) << "nothing of the Favorites bar runs inside the call";

    runLoop().runReady();
    EXPECT_EQ(controller->favoritesBarFrame.has_value(), c.favoritesQueued);
    if (c.favoritesQueued) {
      EXPECT_EQ(controller->favoritesBarFrame, frontLayout().favoritesBar);
      EXPECT_EQ(iconScreenFrames(*bookmarkContainer).size(), 1u);
    }

    // All rows share one fixture, so each must undo what it left. Without this, the observer from
    // "tab icons only" would still be set in the next row, which expects none, and the Favorites
    // bar frame recorded in the second row would break the third row's check that nothing is set
    // during the call.
    safari->closeWindow(frontID());
    controller->eventTaps.clear();
    controller->safariTemporaryObserver = nullptr;
    controller->favoritesBarFrame.reset();
    controller->removeBookmarkIconViews();
  }
}

TEST_F(TabRefreshTest, WithBothIconKindsOffTheOverlayIsDisabledAndTheChainStops) {
  launchSafariWithTabs();
  const auto tap = addEventTap();
  refresh();
  ASSERT_TRUE(CGEventTapIsEnabled(tap));
  // No Favorites bar refresh has run, so a made-up frame is planted to show that disabling clears
  // it.
  controller->favoritesBarFrame = CGRectMake(1, 2, 3, 4);
  settings(true, false);
  // Taken after the first, normal refresh, so the comparison at the end covers just the two
  // refreshes with both icon kinds off.
  const auto reads = safari->accessibilityReadCount();

  // The explanatory message appears at verbosity 3 but not at 2. Both calls must leave the overlay
  // disabled, and neither may queue a new request; the one from the earlier refresh is cancelled
  // in refresh().
  for (NSInteger level : {2, 3}) {
    const auto messages = refresh(level);
    if (level >= 3) {
      EXPECT_THAT(messages, ElementsAre("no icon drawing enabled"));
    } else {
      EXPECT_THAT(messages, IsEmpty());
    }
  }

  EXPECT_FALSE(overlayWindow->isVisible());
  EXPECT_EQ(controller->tabBarFrame, std::nullopt);
  EXPECT_EQ(controller->favoritesBarFrame, std::nullopt);
  EXPECT_FALSE(CGEventTapIsEnabled(tap));
  EXPECT_THAT(pendingRefreshes(), IsEmpty());
  EXPECT_EQ(safari->accessibilityReadCount(), reads) << "Safari is not even asked";
}

TEST_F(TabRefreshTest, WithoutAFrontWindowTheOverlayHidesAndTheChainGoesOn) {
  struct Case {
    const char* what;
    bool focusedWindowIsText;  // else: Safari has no window at all
  };
  for (const auto& c : {Case{"no window", false}, Case{"a focused window that is no element", true}}) {
    SCOPED_TRACE(c.what);
    if (c.focusedWindowIsText) {
      element({});
      auto application = handMade.application();
      // The attribute exists but holds text instead of an element, so merely finding a value is
      // not enough for the refresh to accept it as a window.
      application->defineAttribute("AXFocusedWindow", [] { return text("window 1"); });
      safariApplication = std::make_shared<NSRunningApplication>(application->pid(), "Odd", "", "");
    } else {
      launchSafari({});
      ASSERT_TRUE(safari->windows().empty());
    }
    // As an earlier refresh left things.
    overlayWindow->orderFront(nullptr);
    // Arbitrary frames and a visible overlay are set up first, because otherwise the checks for
    // hiding and clearing would pass even if the refresh did nothing.
    controller->tabBarFrame = CGRectMake(1, 2, 3, 4);
    controller->favoritesBarFrame = CGRectMake(5, 6, 7, 8);
    setDefault("bookmarkFaviconsEnabled", PropertyList(true));

    EXPECT_THAT(refresh(), ElementsAre("Safari window Accessibility object not available"));
    EXPECT_FALSE(overlayWindow->isVisible());
    EXPECT_EQ(controller->tabBarFrame, std::nullopt);
    EXPECT_EQ(controller->favoritesBarFrame, std::nullopt);
    // Unlike turning both icon kinds off, a missing window does not end the chain: the next
    // refresh is still queued.
    EXPECT_THAT(pendingRefreshes(), ElementsAre(now() + 2.0));
    runLoop().runReady();
    EXPECT_EQ(usageEvents("IconDisplayManager.favoritesBarNotFound"), 0u) << "nothing was queued";
  }
}

TEST_F(TabRefreshTest, InFullScreenTheOverlayTakesTheGroupThatHoldsTheBars) {
  launchSafariWithTabs(true);
  const auto layout = frontLayout();
  // Guards the comparison below: without a real group frame, an overlay with an empty frame could
  // pass.
  ASSERT_NE(layout.barsGroup, CGRectZero);
  setDefault("bookmarkFaviconsEnabled", PropertyList(true));

  refresh();

  EXPECT_EQ(overlayWindow->frame(), layout.barsGroup);
  EXPECT_EQ(controller->tabBarFrame, layout.tabBar);
  runLoop().runReady();
  EXPECT_EQ(controller->favoritesBarFrame, layout.favoritesBar) << "searched among the group's children";

  // The observers sit on the window, not on the group: leaving full screen moves and resizes
  // the window, which clears the icons at once (the tabs' own changes would not).
  const auto icon = std::make_shared<NSImageView>();
  tabContainer->addSubview(icon);
  safari->setFullScreen(frontID(), false);
  runLoop().runPass();
  EXPECT_EQ(icon->superview(), nullptr);
}

TEST_F(TabRefreshTest, InFullScreenWithoutAGroupTheWindowItselfIsSearched) {
  launchSafariWithTabs(true);
  // Only the content in navigation order: the window's own children are searched, and they
  // hold no bars in full screen.
  frontWindowElement()->node()->redefineAttribute(
      "AXChildrenInNavigationOrder", constant(AXAttributeValue::fromElements({})));
  // A frame unlike any of Safari's makes it visible that the overlay was not moved when no tab bar
  // was found.
  overlayWindow->setFrame(CGRectMake(1, 2, 30, 40), true);

  const auto messages = refresh();

  EXPECT_THAT(messages, ElementsAre(StartsWith("Safari tab bar Accessibility object not available")));
  EXPECT_EQ(overlayWindow->frame(), CGRectMake(1, 2, 30, 40));
}

TEST_F(TabRefreshTest, TheTabBarIsTheTabGroupOrElseTheFirstChildNamedLikeIt) {
  struct Case {
    const char* what;
    bool tabGroupRole;                     // Safari's tab bar keeps its role
    std::optional<std::string> toolbarDescription;
    std::string tabBarDescription;
    std::set<std::string> names;
    // A pointer to a layout member is stored instead of a rectangle, because the layout can be
    // read only after the row's own Safari has been launched.
    std::optional<CGRect sim::SafariWindowLayout::*> found;  // nothing: no tab bar
  };
  using L = sim::SafariWindowLayout;
  // The children are passed in the order buttons, toolbar, Favorites bar, tab bar. In the first
  // row the toolbar matches the name earlier, yet the role decides. The Spanish row compares a
  // single ñ character with an n followed by a combining tilde, which a plain byte comparison
  // would call different. An empty name matches any description, so the Favorites bar is taken
  // before the tab bar is reached.
  const Case cases[] = {
      {"the role wins over an earlier name", true, "Tab bar of a kind", "Tab bar", {"Tab bar"}, &L::tabBar},
      {"by name when no child has the role", false, std::nullopt, "Tab bar", {"Tab bar"}, &L::tabBar},
      {"a localized name", false, std::nullopt, "Onglets : 3", {"Tab bar", "Onglets"}, &L::tabBar},
      {"canonically equivalent names match", false, std::nullopt, "Pesta\u00f1as: 3",
       {"Tab bar", "Pestan\u0303as"}, &L::tabBar},
      {"an earlier child with the name", false, "Tab bar, 3 tabs", "Tab bar", {"Tab bar"}, &L::toolbar},
      {"letter case matters", false, std::nullopt, "tab bar", {"Tab bar"}, std::nullopt},
      {"an empty name takes the first child with a description", false, std::nullopt, "Tab bar",
       {"", "Tab bar"}, &L::favoritesBar},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeDisplayManager({store}, c.names);
    launchSafariWithTabs();
    safari->tabBarDescription = c.tabBarDescription;
    // Taking the role away leaves the description as the only means of finding the tab bar.
    if (!c.tabGroupRole) frontChild("AXTabGroup")->redefineAttribute("AXRole", constant(text("AXGroup")));
    if (c.toolbarDescription) {
      frontChild("AXToolbar")->redefineAttribute("AXDescription", constant(text(*c.toolbarDescription)));
    }
    controller->tabBarFrame.reset();
    // The counter runs on through all rows, so each row compares against its own starting value.
    const auto events = usageEvents("IconDisplayManager.tabBarNotFound");

    const auto messages = refresh();

    if (c.found) {
      // The inner star unwraps the optional, and the member pointer then picks that row's bar from
      // the current layout.
      EXPECT_EQ(controller->tabBarFrame, frontLayout().*(*c.found));
      EXPECT_EQ(usageEvents("IconDisplayManager.tabBarNotFound"), events);
    } else {
      EXPECT_EQ(controller->tabBarFrame, std::nullopt);
      EXPECT_EQ(usageEvents("IconDisplayManager.tabBarNotFound"), events + 1);
    }
    safari->closeWindow(frontID());
  }
}

TEST_F(TabRefreshTest, AMissingTabBarLeavesTheOverlayAsItWasAndIsReportedEachTime) {
  launchSafariWithTabs();
  makeDisplayManager({store}, {"Tab bar", "Onglets"});
  refresh();
  const auto tabBarFrame = controller->tabBarFrame;
  ASSERT_TRUE(tabBarFrame);
  // The node is kept in a variable because after the next line a lookup by AXTabGroup would no
  // longer find it. Both role and description must go, since either one is enough to identify the
  // tab bar.
  auto tabBar = frontChild("AXTabGroup");
  tabBar->redefineAttribute("AXRole", constant(text("AXGroup")));
  tabBar->redefineAttribute("AXDescription", constant(std::nullopt));
  // Moving the window separates the stale from the current position: an overlay that still
  // followed Safari would be at 300, 100 instead of 100, 60.
  safari->moveWindow(frontID(), CGPoint{300, 100});
  setDefault("bookmarkFaviconsEnabled", PropertyList(true));

  for (int call = 1; call <= 2; ++call) {
    // The names are listed in sorted order, not in the order given to makeDisplayManager. The
    // event count rises to 1 and then 2, so repeated failures are not merged.
    EXPECT_THAT(refresh(), ElementsAre("Safari tab bar Accessibility object not available, "
                                       "tabBarStringLocalizations = [\"Onglets\", \"Tab bar\"]"));
    EXPECT_EQ(usageEvents("IconDisplayManager.tabBarNotFound"), static_cast<std::size_t>(call));
  }

  EXPECT_EQ(overlayWindow->frame(), safariFrame);
  EXPECT_TRUE(overlayWindow->isVisible());
  EXPECT_EQ(controller->tabBarFrame, tabBarFrame);
  EXPECT_THAT(pendingRefreshes(), ElementsAre(now() + 2.0));
  runLoop().runReady();
  // The layout is read after the move, so this expects the Favorites bar at the window's new
  // position although the overlay stayed behind.
  EXPECT_EQ(controller->favoritesBarFrame, frontLayout().favoritesBar) << "the Favorites bar is still served";
}

TEST_F(TabRefreshTest, ScrollAreasAndTheFirstToolbarPopoverCanCoverTabs) {
  launchSafariWithTabs();
  const CGRect sidebar = CGRectMake(100, 600, 250, 200), download = CGRectMake(900, 700, 300, 120);
  const CGRect popover = CGRectMake(1000, 500, 280, 300), earlierPopover = CGRectMake(120, 650, 200, 100);
  const int sidebarID = safari->addScrollArea(sidebar);
  safari->addScrollArea(download);
  safari->showPopover(frontID(), 4, popover);

  const auto withOnePopover = refresh();
  // Scroll areas come first, in the order they were added, and the popover follows them.
  EXPECT_THAT(withOnePopover,
              Contains("refreshTabFavicons overlayWindowFrames = [" + rectDescription(sidebar) + ", " +
                       rectDescription(download) + ", " + rectDescription(popover) + "]"));

  // A popover under an earlier button in the toolbar is the one taken.
  auto toolbarButtons = children(firstWith(frontWindowChildren(), NSAccessibilityToolbarRole));
  auto fixturePopover = element(joined({{"AXRole", text("AXPopover")}}, frameAttributes(earlierPopover)));
  // This button precedes the one with the first popover, so its popover takes that place in the
  // list: there are still three frames, not four.
  toolbarButtons[1]->node()->redefineAttribute(
      "AXChildren", constant(AXAttributeValue::fromElements({fixturePopover})));
  EXPECT_THAT(refresh(),
              Contains("refreshTabFavicons overlayWindowFrames = [" + rectDescription(sidebar) + ", " +
                       rectDescription(download) + ", " + rectDescription(earlierPopover) + "]"));

  // Only buttons count: a popover under another kind of toolbar child is passed over.
  auto menuPopover =
      element(joined({{"AXRole", text("AXPopover")}}, frameAttributes(CGRectMake(110, 640, 90, 90))));
  // This child comes before both buttons that carry popovers, so position alone would favor it.
  // Its changed role is what excludes it, and the expected list stays as it was.
  toolbarButtons[0]->node()->redefineAttribute("AXRole", constant(text("AXMenuButton")));
  toolbarButtons[0]->node()->redefineAttribute(
      "AXChildren", constant(AXAttributeValue::fromElements({menuPopover})));
  EXPECT_THAT(refresh(),
              Contains("refreshTabFavicons overlayWindowFrames = [" + rectDescription(sidebar) + ", " +
                       rectDescription(download) + ", " + rectDescription(earlierPopover) + "]"));

  // The scroll areas are watched: one that goes away asks for a refresh soon.
  safari->removeScrollArea(sidebarID);
  runLoop().runPass();
  // A single entry at 0.05 seconds shows that the earlier two-second request was replaced, not
  // joined by a second one.
  EXPECT_THAT(pendingRefreshes(), ElementsAre(now() + 0.05));
}

TEST_F(TabRefreshTest, ARefreshCostsAFixedNumberOfReadsBeforeTheTabs) {
  struct Case {
    const char* what;
    bool fullScreen;
    std::size_t reads;
  };
  // The terms add up to 13 reads for a window and 12 in full screen, where one more step is needed
  // to reach the group but three buttons fewer are passed. Each frame costs two reads, one for
  // position and one for size.
  const Case cases[] = {
      // focused window, full screen, children, roles up to the tab bar (3 buttons, toolbar,
      // Favorites bar, tab bar), the window's and the tab bar's frames
      {"window", false, 1 + 1 + 1 + 6 + 2 + 2},
      // the same, with the navigation order, the group's role, and only three bars to pass
      {"full screen", true, 1 + 1 + 1 + 1 + 1 + 3 + 2 + 2},
  };
  // Tab icons are off so that reading the tabs does not enter the count. Favorites-bar icons must
  // be on, because with both kinds off the refresh would not read from Safari at all.
  settings(true, true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    launchSafariWithTabs(c.fullScreen);
    const auto before = safari->accessibilityReadCount();
    refresh();
    EXPECT_EQ(safari->accessibilityReadCount() - before, c.reads);
    // Runs the queued Favorites bar refresh after the count has been checked and before the next
    // row starts, so its reads fall into neither measurement.
    runLoop().runReady();
    safari->closeWindow(frontID());
  }
}

TEST_F(TabRefreshTest, AWindowLostAfterItWasFoundLeavesNoTabBar) {
  launchSafariWithTabs();
  overlayWindow->setFrame(CGRectMake(1, 2, 30, 40), true);
  // The first read finds the focused window, so the window closes while the refresh already holds
  // its element. The failure then shows up as a missing tab bar, with its usage event, and not as
  // the missing-window case that hides the overlay.
  safari->afterAccessibilityReads(1, [this] { safari->closeWindow(frontID()); });

  const auto messages = refresh();

  EXPECT_THAT(messages, ElementsAre(StartsWith("Safari tab bar Accessibility object not available")));
  EXPECT_EQ(overlayWindow->frame(), CGRectMake(1, 2, 30, 40));
  EXPECT_EQ(usageEvents("IconDisplayManager.tabBarNotFound"), 1u);
  EXPECT_THAT(pendingRefreshes(), ElementsAre(now() + 2.0));
}

}  // namespace
