// The simulated Safari as the accessibility API shows it: the tree, the error cases of reads,
// and its notifications through observers.

#include "platform/sim/safari/SafariAccessibility.h"

#include <gtest/gtest.h>

#include "platform/accessibility/AXObserver.h"
#include "platform/accessibility/AXTrust.h"
#include "platform/accessibility/AXUIElement.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "tests/support/SimulatedMac.h"

namespace {

using sim::SafariWindowSpec;

// Folds every failure into nullopt, so a caller can't tell a missing value from a dead element;
// tests that care about the reason use error() instead.
std::optional<AXAttributeValue> read(const AXUIElementRef& e, std::string_view name) {
  std::optional<AXAttributeValue> value;
  if (AXUIElementCopyAttributeValue(e, name, &value) != kAXErrorSuccess) return std::nullopt;
  return value;
}

AXError error(const AXUIElementRef& e, std::string_view name) {
  std::optional<AXAttributeValue> value;
  return AXUIElementCopyAttributeValue(e, name, &value);
}

std::string text(const AXUIElementRef& e, std::string_view name) {
  auto v = read(e, name);
  return v && v->isText() ? *v->asText() : "<none>";
}

AXUIElementRef element(const AXUIElementRef& e, std::string_view name) {
  auto v = read(e, name);
  return v ? v->asElement() : nullptr;
}

// Gives an empty vector for a failed read as well as for an empty list, so an emptiness check
// alone does not prove that the read succeeded.
std::vector<AXUIElementRef> list(const AXUIElementRef& e, std::string_view name) {
  std::vector<AXUIElementRef> result;
  auto v = read(e, name);
  if (v && v->isList())
    for (const auto& x : *v->asList()) result.push_back(x.asElement());
  return result;
}

std::vector<std::string> roles(const std::vector<AXUIElementRef>& elements) {
  std::vector<std::string> result;
  for (const auto& e : elements) result.push_back(text(e, NSAccessibilityRoleAttribute));
  return result;
}

// Needs both position and size, each unpacked as its own AXValue type. If either is missing or of
// another type, the result is a rectangle of -1 values, which matches no frame expected here.
CGRect frame(const AXUIElementRef& e) {
  CGPoint p;
  CGSize s;
  auto position = read(e, NSAccessibilityPositionAttribute);
  auto size = read(e, NSAccessibilitySizeAttribute);
  if (!position || !size || !AXValueGetValue(position->asAXValue(), kAXValueCGPointType, &p) ||
      !AXValueGetValue(size->asAXValue(), kAXValueCGSizeType, &s))
    return CGRect{{-1, -1}, {-1, -1}};
  return CGRect{p, s};
}

// Launches a Safari with two windows and reads it through the accessibility API, while changes are
// made directly on the model. Window frames in the model measure y upwards from the bottom of a
// screen 900 points high; accessibility frames measure it downwards from the top. A model window
// at y 60 with height 800 therefore reads as 900 - 60 - 800 = 40.
class SafariAccessibilityTest : public testing_support::SimulatedMacTest {
 protected:
  SafariAccessibilityTest() {
    safari = &mac().service<sim::Browsers>().launch(
        sim::kSafariBundleIdentifier,
        {SafariWindowSpec{
             CGRectMake(100, 60, 1200, 800),
             false,
             {{"Example Domain", "https://www.example.com/", true},
              {"Old site", "http://old.example.org/"},
              {"Third", std::nullopt}},
             {{"Example", " \u200Ewww.example.com/a…b\n"}, {"News", "https://news.example/"}}},
         SafariWindowSpec{CGRectMake(40, 40, 500, 400), false, {{"Back", std::nullopt}}, {}}});
    app = AXUIElementCreateApplication(safari->pid());
  }

  // Index 0 is the front window, and focus changes reorder the list, so the id is looked up on
  // each call rather than stored.
  int frontID() const { return safari->windows()[0].id; }
  AXUIElementRef frontWindow() { return element(app, NSAccessibilityFocusedWindowAttribute); }
  // Relies on the child order of a window that is not full screen: three buttons, toolbar,
  // favorites group, then the tab group at index 5. In full screen the window has a single child,
  // so this helper must not be used there.
  AXUIElementRef tabBar() { return list(frontWindow(), NSAccessibilityChildrenAttribute)[5]; }
  // Reads the tree afresh each time. A test that needs an element to outlive a change must keep
  // the returned vector from before it.
  std::vector<AXUIElementRef> tabs() { return list(tabBar(), NSAccessibilityChildrenAttribute); }

  // Borrowed from the browsers service, which launched it; the fixture does not delete it.
  sim::Safari* safari = nullptr;
  AXUIElementRef app;
};

TEST_F(SafariAccessibilityTest, ApplicationAndWindowShapes) {
  EXPECT_EQ(text(app, NSAccessibilityRoleAttribute), "AXApplication");
  EXPECT_EQ(text(app, NSAccessibilityTitleAttribute), "Safari");
  auto windows = list(app, NSAccessibilityWindowsAttribute);
  ASSERT_EQ(windows.size(), 2u);
  // The two references come from separate reads, so CFEqual compares the element they stand for,
  // not the pointers.
  EXPECT_TRUE(CFEqual(frontWindow(), windows[0]));
  EXPECT_FALSE(CFEqual(windows[0], windows[1]));
  EXPECT_EQ(list(app, NSAccessibilityChildrenAttribute).size(), 2u);

  auto window = frontWindow();
  pid_t pid = 0;
  EXPECT_EQ(AXUIElementGetPid(window, &pid), kAXErrorSuccess);
  EXPECT_EQ(pid, safari->pid());
  EXPECT_EQ(text(window, NSAccessibilityTitleAttribute), "Example Domain");
  // Top-left corner measured down from the first screen's top edge (900).
  EXPECT_EQ(frame(window), CGRectMake(100, 40, 1200, 800));
  EXPECT_EQ(read(window, "AXFullScreen")->asBoolean(), false);
  EXPECT_EQ(roles(list(window, NSAccessibilityChildrenAttribute)),
            (std::vector<std::string>{"AXButton", "AXButton", "AXButton", "AXToolbar", "AXGroup",
                                      "AXTabGroup", "AXSplitGroup"}));
  // Both attributes agree for an ordinary window. They part in full screen, where the bars can be
  // reached through the navigation order alone.
  EXPECT_EQ(roles(list(window, "AXChildrenInNavigationOrder")),
            roles(list(window, NSAccessibilityChildrenAttribute)));
  EXPECT_TRUE(CFEqual(element(window, NSAccessibilityParentAttribute), app));
}

TEST_F(SafariAccessibilityTest, BarsTabsAndButtons) {
  auto children = list(frontWindow(), NSAccessibilityChildrenAttribute);
  // Indices 3 and 4 follow the child order that the shape test checks: three buttons come first,
  // then the toolbar and the favorites group.
  auto toolbar = children[3];
  auto favorites = children[4];
  EXPECT_EQ(text(favorites, NSAccessibilityDescriptionAttribute), "Favorites bar");
  EXPECT_LE(frame(favorites).size.height, 30);
  auto bookmarks = list(favorites, NSAccessibilityChildrenAttribute);
  ASSERT_EQ(bookmarks.size(), 2u);
  EXPECT_EQ(text(bookmarks[0], NSAccessibilityTitleAttribute), "Example");
  // The help text carries the bookmark's address exactly as stored, with the leading space, the
  // left-to-right mark and the newline. Code that reads addresses from here has to do its own
  // trimming.
  EXPECT_EQ(text(bookmarks[0], NSAccessibilityHelpAttribute), " \u200Ewww.example.com/a…b\n");
  EXPECT_EQ(text(bookmarks[0], NSAccessibilityRoleAttribute), "AXButton");

  EXPECT_EQ(text(tabBar(), NSAccessibilityDescriptionAttribute), "Tab bar");
  auto t = tabs();
  ASSERT_EQ(t.size(), 3u);
  // A tab reports its selection as a number: 1 for the selected tab, 0 for another.
  EXPECT_EQ(read(t[0], NSAccessibilityValueAttribute)->asNumber(), 1);
  EXPECT_EQ(read(t[1], NSAccessibilityValueAttribute)->asNumber(), 0);
  EXPECT_EQ(text(t[1], NSAccessibilityDescriptionAttribute), "Old site");
  // The window's top is at 40 in accessibility terms; the tab bar lies under 22+30+22 points.
  EXPECT_EQ(frame(t[0]), CGRectMake(100, 40 + 74, 400, 24));
  // Three tabs share the width of 1200 points, 400 each, so the second starts at 100 + 400 = 500.
  EXPECT_EQ(frame(t[1]).origin.x, 500);
  EXPECT_TRUE(CFEqual(element(t[2], NSAccessibilityParentAttribute), tabBar()));

  auto buttons = list(toolbar, NSAccessibilityChildrenAttribute);
  ASSERT_EQ(buttons.size(), 6u);
  // The button has no children before the popover opens, so the single child found afterwards must
  // be the popover.
  EXPECT_TRUE(list(buttons[3], NSAccessibilityChildrenAttribute).empty());
  safari->showPopover(frontID(), 3, CGRectMake(900, 500, 300, 380));
  auto held = list(buttons[3], NSAccessibilityChildrenAttribute);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(text(held[0], NSAccessibilityRoleAttribute), "AXPopover");
  // The y value is flipped here too: 900 - 500 - 380 = 20.
  EXPECT_EQ(frame(held[0]), CGRectMake(900, 20, 300, 380));

  safari->addScrollArea(CGRectMake(200, 700, 400, 150));
  auto appChildren = list(app, NSAccessibilityChildrenAttribute);
  ASSERT_EQ(appChildren.size(), 3u);
  // The scroll area hangs directly below the application, after its two windows. Its y becomes 900
  // - 700 - 150 = 50.
  EXPECT_EQ(text(appChildren[2], NSAccessibilityRoleAttribute), "AXScrollArea");
  EXPECT_EQ(frame(appChildren[2]), CGRectMake(200, 50, 400, 150));
}

TEST_F(SafariAccessibilityTest, FullScreenGroupHoldsTheBars) {
  safari->setFullScreen(frontID(), true);
  auto window = frontWindow();
  EXPECT_EQ(read(window, "AXFullScreen")->asBoolean(), true);
  EXPECT_EQ(frame(window), CGRectMake(0, 0, 1440, 900));
  // The bars are no longer among the window's children in full screen, so a walk over the plain
  // children would miss the tabs.
  EXPECT_EQ(roles(list(window, NSAccessibilityChildrenAttribute)),
            (std::vector<std::string>{"AXSplitGroup"}));
  auto navigation = list(window, "AXChildrenInNavigationOrder");
  // The navigation order still leads to them through an extra group placed before the split group.
  // ASSERT is used because the next line indexes the result.
  ASSERT_EQ(roles(navigation), (std::vector<std::string>{"AXGroup", "AXSplitGroup"}));
  auto group = navigation[0];
  EXPECT_EQ(frame(group), CGRectMake(0, 0, 1440, 76));
  auto bars = list(group, NSAccessibilityChildrenAttribute);
  EXPECT_EQ(roles(bars), (std::vector<std::string>{"AXToolbar", "AXGroup", "AXTabGroup"}));
  EXPECT_TRUE(CFEqual(element(bars[2], NSAccessibilityParentAttribute), group));
  // The tabs now share the screen's 1440 points, 480 each. They sit at y 52 and are 24 high, which
  // ends at the group's height of 76.
  EXPECT_EQ(frame(list(bars[2], NSAccessibilityChildrenAttribute)[0]), CGRectMake(0, 52, 480, 24));

  safari->setFullScreen(frontID(), false);
  // Leaving full screen must bring back the earlier frame as well as the seven direct children.
  EXPECT_EQ(frame(frontWindow()), CGRectMake(100, 40, 1200, 800));
  EXPECT_EQ(list(frontWindow(), NSAccessibilityChildrenAttribute).size(), 7u);
}

TEST_F(SafariAccessibilityTest, ReadsFailWithThePlatformsErrors) {
  auto window = frontWindow();
  // Taken before the tab closes, because afterwards the tree no longer offers it; the kept
  // reference is what must report the invalid element.
  auto tab = tabs()[2];
  EXPECT_EQ(error(window, "AXNoSuchAttribute"), kAXErrorAttributeUnsupported);
  EXPECT_EQ(error(nullptr, NSAccessibilityRoleAttribute), kAXErrorIllegalArgument);

  safari->closeTab(frontID(), 2);
  EXPECT_EQ(error(tab, NSAccessibilityRoleAttribute), kAXErrorInvalidUIElement);
  EXPECT_EQ(tabs().size(), 2u);

  mac().accessibilityTrusted = false;
  // The count is taken before the refused read, so an unchanged count shows that the permission
  // check comes before any contact with Safari.
  const auto reads = safari->accessibilityReadCount();
  EXPECT_EQ(error(window, NSAccessibilityRoleAttribute), kAXErrorAPIDisabled);
  EXPECT_EQ(safari->accessibilityReadCount(), reads) << "nothing reaches Safari";
  // Permission has to return here, or the checks below would meet the disabled API error instead
  // of their own.
  mac().accessibilityTrusted = true;

  // A Safari without windows has no focused window.
  safari->closeWindow(safari->windows()[1].id);
  safari->closeWindow(frontID());
  // The attribute is supported but has nothing to give, so the error is "no value" and not
  // "unsupported". The window list, in contrast, reads as empty.
  EXPECT_EQ(error(app, NSAccessibilityFocusedWindowAttribute), kAXErrorNoValue);
  EXPECT_TRUE(list(app, NSAccessibilityWindowsAttribute).empty());
  // This reference was taken while the window was open. It turns invalid with the window, although
  // the application still answers.
  EXPECT_EQ(error(window, NSAccessibilityRoleAttribute), kAXErrorInvalidUIElement);

  mac().service<sim::Applications>().quit(safari->pid());
  // An application that has quit and a process id that belongs to no application give the same
  // error, so a caller can't tell them apart.
  EXPECT_EQ(error(app, NSAccessibilityRoleAttribute), kAXErrorInvalidUIElement);
  EXPECT_EQ(error(AXUIElementCreateApplication(99999), NSAccessibilityRoleAttribute),
            kAXErrorInvalidUIElement);
}

TEST_F(SafariAccessibilityTest, SlowAndHangingAnswersTakeTheirTimeWithoutRunningTheLoop) {
  bool ran = false;
  // Queued before the reads and left pending throughout. Had a waiting read run the loop, this
  // block would have run and set the flag.
  runLoop().dispatchAsync([&] { ran = true; });
  struct Case {
    double delay;
    bool hangs;
    AXError expected;
    double elapsed;
  };
  // The limit is inclusive: an answer that takes exactly the timeout still succeeds. A delay of
  // 7.0 is cut off at the timeout, so the caller waits no longer than that, and a hang costs the
  // full timeout even with a delay of 0.
  const Case cases[] = {
      {0.5, false, kAXErrorSuccess, 0.5},
      {kAXMessagingTimeout, false, kAXErrorSuccess, kAXMessagingTimeout},
      {7.0, false, kAXErrorCannotComplete, kAXMessagingTimeout},
      {0, true, kAXErrorCannotComplete, kAXMessagingTimeout},
  };
  for (const auto& c : cases) {
    // Both settings are written in every round, so no case inherits the delay or the hang of the
    // one before.
    safari->setAccessibilityAnswerDelay(c.delay);
    safari->setAccessibilityHangs(c.hangs);
    const double start = now();
    const auto reads = safari->accessibilityReadCount();
    EXPECT_EQ(error(app, NSAccessibilityRoleAttribute), c.expected) << c.delay;
    EXPECT_DOUBLE_EQ(now() - start, c.elapsed) << c.delay;
    // A read that times out still counts as one that reached Safari, unlike a read refused for
    // lack of permission.
    EXPECT_EQ(safari->accessibilityReadCount(), reads + 1);
  }
  EXPECT_FALSE(ran);
}

TEST_F(SafariAccessibilityTest, ElementLostInTheMiddleOfAWalk) {
  auto t = tabs();
  // Counted after the tabs were fetched, since fetching them costs reads of its own.
  const auto start = safari->accessibilityReadCount();
  // The change takes effect once two more reads are done: the first two descriptions still arrive,
  // and the third read finds tab 1 gone.
  safari->afterAccessibilityReads(2, [this] { safari->closeTab(frontID(), 1); });
  EXPECT_EQ(text(t[0], NSAccessibilityDescriptionAttribute), "Example Domain");
  EXPECT_EQ(text(t[1], NSAccessibilityDescriptionAttribute), "Old site");
  EXPECT_EQ(error(t[1], NSAccessibilityDescriptionAttribute), kAXErrorInvalidUIElement);
  // The third tab has moved from index 2 to index 1 by now, yet its reference still finds it.
  // References follow the tab, not its position.
  EXPECT_EQ(text(t[2], NSAccessibilityDescriptionAttribute), "Third");
  // Four reads in all, the failed one included.
  EXPECT_EQ(safari->accessibilityReadCount(), start + 4);
}

TEST_F(SafariAccessibilityTest, WritesAndActionsChangeTheModel) {
  auto window = frontWindow();
  bool settable = false;
  EXPECT_EQ(AXUIElementIsAttributeSettable(window, NSAccessibilityPositionAttribute, &settable),
            kAXErrorSuccess);
  EXPECT_TRUE(settable);
  // The flag still holds true from the query above, so the false below must have been written by
  // this call.
  EXPECT_EQ(AXUIElementIsAttributeSettable(window, NSAccessibilityTitleAttribute, &settable),
            kAXErrorSuccess);
  EXPECT_FALSE(settable);

  CGPoint topLeft{10, 20};
  EXPECT_EQ(AXUIElementSetAttributeValue(
                window, NSAccessibilityPositionAttribute,
                AXAttributeValue::fromAXValue(AXValueCreate(kAXValueCGPointType, &topLeft))),
            kAXErrorSuccess);
  // The top left corner was set to y 20 measured from the top, which the model stores as 900 - 20
  // - 800 = 80. The size stays as it was.
  EXPECT_EQ(safari->windows()[0].frame, CGRectMake(10, 80, 1200, 800));
  // A settable attribute given a value of the wrong type is an illegal argument. The title below
  // takes text but can't be written at all, which is reported as unsupported.
  EXPECT_EQ(AXUIElementSetAttributeValue(window, NSAccessibilityPositionAttribute,
                                         AXAttributeValue::fromText("x")),
            kAXErrorIllegalArgument);
  EXPECT_EQ(AXUIElementSetAttributeValue(window, NSAccessibilityTitleAttribute,
                                         AXAttributeValue::fromText("x")),
            kAXErrorAttributeUnsupported);

  auto tab = tabs()[2];
  std::vector<std::string> actions;
  EXPECT_EQ(AXUIElementCopyActionNames(tab, &actions), kAXErrorSuccess);
  EXPECT_EQ(actions, (std::vector<std::string>{"AXPress"}));
  std::string description;
  EXPECT_EQ(AXUIElementCopyActionDescription(tab, "AXPress", &description), kAXErrorSuccess);
  EXPECT_EQ(description, "press");
  // The action has to be one that the element lists; this tab offers "AXPress" and nothing else.
  EXPECT_EQ(AXUIElementCopyActionDescription(tab, "AXRaise", &description),
            kAXErrorActionUnsupported);
  EXPECT_EQ(AXUIElementPerformAction(tab, "AXPress"), kAXErrorSuccess);
  // The press is checked in the model, which shows that it selected the tab and did not merely
  // report success.
  EXPECT_TRUE(safari->windows()[0].tabs[2].selected);

  CFIndex count = 0;
  EXPECT_EQ(AXUIElementGetAttributeValueCount(tabBar(), NSAccessibilityChildrenAttribute, &count),
            kAXErrorSuccess);
  EXPECT_EQ(count, 3);
  // Counting works on list attributes; a role is a single text, so asking for its count is an
  // illegal argument.
  EXPECT_EQ(AXUIElementGetAttributeValueCount(tab, NSAccessibilityRoleAttribute, &count),
            kAXErrorIllegalArgument);

  std::vector<std::string> names;
  EXPECT_EQ(AXUIElementCopyAttributeNames(tab, &names), kAXErrorSuccess);
  EXPECT_EQ(names.front(), "AXRole");
  EXPECT_NE(std::find(names.begin(), names.end(), "AXDescription"), names.end());
}

TEST_F(SafariAccessibilityTest, TextsArriveAsValidUTF8) {
  // \xC3 opens a two-byte sequence but a space follows, and \xF0\x9F is a four-byte sequence cut
  // off at the end. Each broken sequence becomes one replacement character, so the two final bytes
  // give one, not two.
  safari->setTabTitle(frontID(), 1, "Caf\xC3 broken \xF0\x9F");
  EXPECT_EQ(text(tabs()[1], NSAccessibilityDescriptionAttribute), "Caf\uFFFD broken \uFFFD");
  // The window's title follows the selected tab, which is tab 0, so renaming tab 1 leaves it
  // alone.
  EXPECT_EQ(text(frontWindow(), NSAccessibilityTitleAttribute), "Example Domain");
}

TEST_F(SafariAccessibilityTest, PromptIsRecordedOnlyWhenAskedForWithoutPermission) {
  // Asks for a prompt while permission is granted. The empty record checked below covers this call
  // as well as the one that asks for no prompt.
  EXPECT_TRUE(AXIsProcessTrustedWithOptions({{std::string(kAXTrustedCheckOptionPrompt), true}}));
  mac().accessibilityTrusted = false;
  EXPECT_FALSE(AXIsProcessTrustedWithOptions({{std::string(kAXTrustedCheckOptionPrompt), false}}));
  EXPECT_TRUE(mac().record().empty());
  EXPECT_FALSE(AXIsProcessTrustedWithOptions({{std::string(kAXTrustedCheckOptionPrompt), true}}));
  ASSERT_EQ(mac().record().size(), 1u);
  EXPECT_EQ(mac().record()[0], "accessibility prompt shown for Tablanternworks");
}

// Observers

struct Heard {
  std::string name;
  AXUIElementRef element;
  // The pointer given at registration, handed back unchanged with each delivery.
  void* refcon;
};
// The callback is a plain function and can't capture the fixture, and some registrations pass a
// null refcon, so it finds the current test's log through this pointer. The fixture sets it for
// its lifetime.
std::vector<Heard>* heard = nullptr;

void remember(const AXObserverRef&, const AXUIElementRef& element, const std::string& name,
              void* refcon) {
  heard->push_back({name, element, refcon});
}

class SafariNotificationTest : public SafariAccessibilityTest {
 protected:
  // The source must join the run loop, or the observer would collect notifications without
  // delivering them. Common modes let it deliver during modal passes too.
  SafariNotificationTest() {
    heard = &log;
    EXPECT_EQ(AXObserverCreate(safari->pid(), remember, &observer), kAXErrorSuccess);
    runLoop().addSource(AXObserverGetRunLoopSource(observer), kCFRunLoopCommonModes);
  }
  // Runs before the members are destroyed, so the pointer is cleared while the log still exists.
  ~SafariNotificationTest() override { heard = nullptr; }

  // Passes the fixture as refcon, which lets a test check that the pointer comes back. An element
  // and name already registered would fail the expectation here.
  void registerAll(const AXUIElementRef& e, const std::vector<std::string>& names) {
    for (const auto& n : names)
      EXPECT_EQ(AXObserverAddNotification(observer, e, n, this), kAXErrorSuccess);
  }
  std::vector<std::string> names() {
    std::vector<std::string> result;
    for (const auto& h : log) result.push_back(h.name);
    return result;
  }

  std::vector<Heard> log;
  AXObserverRef observer;
};

// Registered on the application element, this set hears changes in all of its windows, tabs and
// popovers.
const std::vector<std::string> kEverything = {"AXApplicationActivated",
                                              "AXApplicationDeactivated",
                                              "AXFocusedWindowChanged",
                                              "AXFocusedUIElementChanged",
                                              "AXWindowMoved",
                                              "AXWindowResized",
                                              "AXWindowCreated",
                                              "AXCreated",
                                              "AXLayoutChanged",
                                              "AXValueChanged",
                                              "AXTitleChanged",
                                              "AXMoved",
                                              "AXResized",
                                              "AXUIElementDestroyed"};

// The cases share one Safari and each starts from the state the previous one left, so their order
// matters. "Select the selected tab" expects nothing because the case before it chose that tab,
// and "close it" relies on the window just opened being in front.
TEST_F(SafariNotificationTest, EachChangePostsSafarisNotificationsAfterIt) {
  registerAll(app, kEverything);
  struct Case {
    const char* what;
    std::function<void(sim::Safari&, int)> change;
    std::vector<std::string> expected;
  };
  // Selecting a tab changes two values, one for the tab losing the selection and one for the tab
  // gaining it, and then the window's title and the focused element.
  const std::vector<Case> cases = {
      {"select a tab",
       [](auto& s, int w) { s.selectTab(w, 1); },
       {"AXValueChanged", "AXValueChanged", "AXTitleChanged", "AXFocusedUIElementChanged"}},
      {"select the selected tab", [](auto& s, int w) { s.selectTab(w, 1); }, {}},
      {"open a tab at the end",
       [](auto& s, int w) {
         // Four tabs now share 1200 points, so widths go from 400 to 300. The first tab keeps its
         // origin and is only resized; the next two both move and resize. Closing a tab later
         // reverses this for the three that remain.
         s.openTab(w, {"New", std::nullopt});
       },
       {"AXCreated", "AXResized", "AXMoved", "AXResized", "AXMoved", "AXResized",
        "AXLayoutChanged"}},
      {"move a tab",
       [](auto& s, int w) { s.moveTab(w, 3, 0); },
       {"AXMoved", "AXMoved", "AXMoved", "AXMoved", "AXLayoutChanged"}},
      {"close a tab",
       [](auto& s, int w) { s.closeTab(w, 0); },
       {"AXUIElementDestroyed", "AXMoved", "AXResized", "AXMoved", "AXResized", "AXMoved",
        "AXResized", "AXLayoutChanged"}},
      {"retitle a tab behind",
       [](auto& s, int w) { s.setTabTitle(w, 2, "Renamed"); },
       {"AXLayoutChanged"}},
      {"move the window",
       [](auto& s, int w) {
         s.moveWindow(w, CGPoint{150, 60});
       },
       {"AXWindowMoved"}},
      {"resize the window",
       [](auto& s, int w) {
         // The width stays at 1200 and the height alone changes, yet a move is expected along with
         // the resize, and the move comes first.
         s.resizeWindow(w, CGSize{1200, 700});
       },
       {"AXWindowMoved", "AXWindowResized"}},
      {"show a popover",
       [](auto& s, int w) { s.showPopover(w, 4, CGRectMake(0, 0, 10, 10)); },
       {"AXCreated"}},
      {"hide it", [](auto& s, int w) { s.hidePopover(w); }, {"AXUIElementDestroyed"}},
      {"focus the back window",
       [](auto& s, int) { s.focusWindow(s.windows()[1].id); },
       {"AXFocusedWindowChanged", "AXFocusedUIElementChanged"}},
      {"open a window",
       [](auto& s, int) {
         // The new window takes the front at once, which is why its creation is followed by both
         // focus changes.
         s.openWindow({CGRectMake(0, 0, 800, 600), false, {{"W", std::nullopt}}, {}});
       },
       {"AXWindowCreated", "AXFocusedWindowChanged", "AXFocusedUIElementChanged"}},
      {"close it",
       [](auto& s, int) { s.closeWindow(s.windows()[0].id); },
       {"AXUIElementDestroyed", "AXFocusedWindowChanged", "AXFocusedUIElementChanged"}},
  };
  for (const auto& c : cases) {
    log.clear();
    // Looked up in each round, because earlier cases change which window is in front.
    const int w = safari->windows()[0].id;
    c.change(*safari, w);
    // Notifications are queued by the change and wait for the run loop. A callback therefore can't
    // interrupt the code that made the change.
    EXPECT_TRUE(log.empty()) << c.what << ": nothing arrives inside the change";
    runLoop().runReady();
    EXPECT_EQ(names(), c.expected) << c.what;
  }
}

TEST_F(SafariNotificationTest, RegistrationHearsItsElementAndDescendantsOnly) {
  auto t = tabs();
  registerAll(t[1], {"AXValueChanged"});
  registerAll(tabBar(), {"AXLayoutChanged", "AXUIElementDestroyed", "AXCreated"});
  // Element and name alone identify a registration: the different refcon does not make this a
  // second one.
  EXPECT_EQ(AXObserverAddNotification(observer, t[1], "AXValueChanged", nullptr),
            kAXErrorNotificationAlreadyRegistered);

  safari->selectTab(frontID(), 2);  // neither tab 1's value nor the bar's layout changes
  safari->closeTab(frontID(), 1);
  runLoop().runReady();
  // The closing tab is heard through the registration on the tab bar, since the tab itself was
  // registered for value changes alone. ASSERT protects the indexing below.
  ASSERT_EQ(names(), (std::vector<std::string>{"AXUIElementDestroyed", "AXLayoutChanged"}));
  EXPECT_TRUE(CFEqual(log[0].element, t[1]));
  // By the time the callback runs the element is already gone. It can still be compared with a
  // kept reference, but its attributes can't be read.
  EXPECT_EQ(error(log[0].element, NSAccessibilityRoleAttribute), kAXErrorInvalidUIElement);
  EXPECT_TRUE(CFEqual(log[1].element, tabBar()));
  EXPECT_EQ(log[1].refcon, this);

  // A tab of another window is no descendant of this tab bar.
  log.clear();
  safari->openTab(safari->windows()[1].id, {"Elsewhere", std::nullopt});
  runLoop().runReady();
  EXPECT_TRUE(log.empty());
}

TEST_F(SafariNotificationTest, DeliveryEndsWithTheRegistrationOrTheObserver) {
  registerAll(app, {"AXWindowMoved"});
  safari->moveWindow(frontID(), CGPoint{1, 1});
  // The move has been posted but not delivered. Removing the registration also withdraws what is
  // still waiting.
  EXPECT_EQ(AXObserverRemoveNotification(observer, app, "AXWindowMoved"), kAXErrorSuccess);
  EXPECT_EQ(AXObserverRemoveNotification(observer, app, "AXWindowMoved"),
            kAXErrorNotificationNotRegistered);
  runLoop().runReady();
  EXPECT_TRUE(log.empty()) << "removed before the callback was due";

  // Registering again after the removal counts as a fresh registration, not as a duplicate.
  registerAll(app, {"AXWindowMoved"});
  safari->moveWindow(frontID(), CGPoint{2, 2});
  // Releasing the observer is enough to stop a pending delivery; no explicit removal is needed.
  observer.reset();
  runLoop().runReady();
  EXPECT_TRUE(log.empty()) << "the observer was dropped";
}

TEST_F(SafariNotificationTest, SourceDeliversOnlyWhereItWasAdded) {
  registerAll(app, {"AXWindowMoved"});
  // Common modes: also during a modal run.
  safari->moveWindow(frontID(), CGPoint{1, 1});
  EXPECT_TRUE(runLoop().runModalPass());
  EXPECT_EQ(log.size(), 1u);

  AXObserverRef other;
  ASSERT_EQ(AXObserverCreate(safari->pid(), remember, &other), kAXErrorSuccess);
  EXPECT_EQ(AXObserverAddNotification(other, app, "AXWindowMoved", nullptr), kAXErrorSuccess);
  // With the first observer gone, whatever reaches the log from here on comes from the second one.
  observer.reset();
  log.clear();
  safari->moveWindow(frontID(), CGPoint{2, 2});
  runLoop().runReady();
  EXPECT_TRUE(log.empty()) << "not in any run loop yet";
  runLoop().addSource(AXObserverGetRunLoopSource(other), kCFRunLoopDefaultMode);
  // The second source was added for the default mode, so a modal pass finds nothing to do and
  // returns false.
  EXPECT_FALSE(runLoop().runModalPass());
  runLoop().runReady();
  // The move was posted before the source joined the loop. It was kept waiting, not dropped, and
  // arrives once an ordinary pass serves the source.
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(SafariNotificationTest, RegistrationNeedsPermissionAndAnElementOfThatProcess) {
  auto finder = mac().service<sim::Applications>().launchProcess("Finder", "com.apple.finder");
  auto finderApp = AXUIElementCreateApplication(finder->pid);
  // Shows that the element itself can be read, so the refusal below comes from pairing it with an
  // observer made for Safari's process.
  EXPECT_EQ(text(finderApp, NSAccessibilityRoleAttribute), "AXApplication");
  EXPECT_EQ(AXObserverAddNotification(observer, finderApp, "AXWindowMoved", nullptr),
            kAXErrorIllegalArgument);
  mac().accessibilityTrusted = false;
  EXPECT_EQ(AXObserverAddNotification(observer, app, "AXWindowMoved", nullptr),
            kAXErrorAPIDisabled);
  AXObserverRef none;
  EXPECT_EQ(AXObserverCreate(0, remember, &none), kAXErrorIllegalArgument);
  EXPECT_FALSE(none);
}

TEST_F(SafariNotificationTest, ActivationDeactivatesThePreviousApplication) {
  auto& applications = mac().service<sim::Applications>();
  auto finder = applications.launchProcess("Finder", "com.apple.finder");
  // An observer serves a single process, so Finder needs its own. Both write to the same log,
  // which makes the order across the two applications visible.
  AXObserverRef finderObserver;
  ASSERT_EQ(AXObserverCreate(finder->pid, remember, &finderObserver), kAXErrorSuccess);
  runLoop().addSource(AXObserverGetRunLoopSource(finderObserver), kCFRunLoopCommonModes);
  auto finderApp = AXUIElementCreateApplication(finder->pid);
  for (const auto* n : {"AXApplicationActivated", "AXApplicationDeactivated"}) {
    EXPECT_EQ(AXObserverAddNotification(finderObserver, finderApp, n, nullptr), kAXErrorSuccess);
  }
  registerAll(app, {"AXApplicationActivated", "AXApplicationDeactivated"});

  applications.activate(finder->pid);
  applications.activate(safari->pid());
  applications.activate(safari->pid());  // already active: nothing
  runLoop().runReady();
  // The first activation brings no deactivation from Safari, so Safari was not active until then.
  // Going back to it reports Finder's deactivation before Safari's activation.
  ASSERT_EQ(names(), (std::vector<std::string>{"AXApplicationActivated", "AXApplicationDeactivated",
                                               "AXApplicationActivated"}));
  EXPECT_TRUE(CFEqual(log[0].element, finderApp));
  EXPECT_TRUE(CFEqual(log[1].element, finderApp));
  EXPECT_TRUE(CFEqual(log[2].element, app));
  EXPECT_EQ(applications.frontmost(), safari->pid());
  EXPECT_TRUE(applications.isActive(safari->pid()));
  EXPECT_EQ(read(app, NSAccessibilityFrontmostAttribute)->asBoolean(), true);

  // Frontmost and active are separate facts.
  applications.deactivate();
  // Deactivating clears the active application but leaves the frontmost one in place; the
  // frontmost one has to be cleared by its own call.
  EXPECT_EQ(applications.frontmost(), safari->pid());
  EXPECT_EQ(applications.active(), std::nullopt);
  applications.setFrontmost(std::nullopt);
  EXPECT_EQ(applications.frontmost(), std::nullopt);
}

}  // namespace
