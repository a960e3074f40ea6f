/*
 * Runs scene actions against a simulated Mac and checks the state they leave. Scene text is
 * parsed, buildMac sets up the Mac from it, and runAction applies one action at a time to the
 * SceneWorld that connects the two. The first tests build actions in code to follow window
 * indices, clicks on controls and user defaults over several steps. The later parameterised test
 * takes its actions as JSON, so it covers the parser together with the effect.
 */
#include "host/Timeline.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSUserDefaultsController.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/sim/Applications.h"
#include "platform/sim/windowserver/Panels.h"
#include "platform/sim/safari/Safari.h"
#include "tests/support/SimulatedMac.h"

namespace {

using host::ActionKind;
using host::SceneAction;

// The error text is read only when the expectation fails, since gtest evaluates the streamed
// message only then. After a failed parse the last line throws std::bad_variant_access, so no test
// goes on with an unusable scene.
host::Scene sceneOf(const std::string& text) {
  auto result = host::parseScene(text, "scene.json");
  EXPECT_TRUE(std::holds_alternative<host::Scene>(result)) << std::get<host::SceneError>(result).text();
  return std::get<host::Scene>(result);
}

class TimelineTest : public testing_support::SimulatedMacTest {
 protected:
  // The initialisers depend on the member order: scene_ is parsed first and then passed to world_.
  // The default "{}" is a scene without browsers, enough for tests that need only the application.
  explicit TimelineTest(const std::string& scene = "{}") : scene_(sceneOf(scene)), world_(scene_, mac()) {
    EXPECT_EQ(host::buildMac(world_), "");
  }

  // An empty string is success. An action that fails is recorded as a test failure, but the test
  // carries on.
  void run(SceneAction action) { EXPECT_EQ(host::runAction(world_, action, "/nonexistent"), ""); }
  // The browser is filled in from the first one in the scene and left as it is when there is none.
  // Launch and quit are addressed by bundleIdentifier instead, which their tests set themselves.
  SceneAction action(ActionKind kind) {
    SceneAction a;
    a.kind = kind;
    if (!scene_.browsers.empty()) a.browser = scene_.browsers.front().bundleIdentifier;
    return a;
  }
  // Valid only while Safari runs, because running() gives null after a quit and this dereferences
  // it. Ask again after a relaunch instead of keeping the reference.
  sim::Safari& safari() { return *mac().service<sim::Browsers>().running(sim::kSafariBundleIdentifier); }

  host::Scene scene_;
  host::SceneWorld world_;
};

class WindowIndexTest : public TimelineTest {
 protected:
  // The titles identify the windows, so a test can tell which window an index led to. The second
  // frame's origin (50, 50) is the starting point for the move below.
  WindowIndexTest()
      : TimelineTest(R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [
          {"frame": [0, 0, 800, 600], "tabs": [{"title": "first"}]},
          {"frame": [50, 50, 700, 500], "tabs": [{"title": "second"}]}]}]})") {}
};

TEST_F(WindowIndexTest, IndicesNameTheSceneWindowsInOrderThenTheOpenedOnes) {
  ASSERT_EQ(safari().windows().size(), 2u);
  // The window listed first in the scene starts out focused, so the focus action on index 1 below
  // has a visible effect.
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "first");

  auto focus = action(ActionKind::focusWindow);
  focus.window = 1;
  run(focus);
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "second");

  auto open = action(ActionKind::openWindow);
  open.windowSpec.frame = CGRectMake(10, 10, 300, 200);
  open.windowSpec.tabs = {{"third"}};
  // The new window takes the next free index, 2. The focus steps that follow show that indices 0
  // and 2 still name the same windows after the stacking order has changed.
  run(open);
  focus.window = 0;
  run(focus);
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "first");
  focus.window = 2;
  run(focus);
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "third");

  auto move = action(ActionKind::moveWindow);
  move.window = 1;
  move.by = CGPoint{40, -20};
  run(move);
  // Window 1 is not focused at this point, so it is looked up by the id that world_.windows keeps
  // for its index. Its origin goes from (50, 50) by (40, -20) to (90, 30).
  const auto* second = safari().window(world_.windows.id(sim::kSafariBundleIdentifier.data(), 1).value());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->frame.origin.x, 90);
  EXPECT_EQ(second->frame.origin.y, 30);
}

TEST_F(WindowIndexTest, ABrowserLaunchedAgainOpensTheSceneWindowsUnderTheirIndices) {
  auto quit = action(ActionKind::quit);
  quit.bundleIdentifier = sim::kSafariBundleIdentifier;
  run(quit);
  // The service is asked directly because safari() would dereference the null pointer expected
  // here.
  EXPECT_EQ(mac().service<sim::Browsers>().running(sim::kSafariBundleIdentifier), nullptr);
  auto launch = action(ActionKind::launch);
  launch.bundleIdentifier = sim::kSafariBundleIdentifier;
  run(launch);
  auto focus = action(ActionKind::focusWindow);
  // After the relaunch index 1 has to lead to the newly opened second window, not to the one that
  // went away with the quit.
  focus.window = 1;
  run(focus);
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "second");
}

// Stands in for the preferences window's controller.
class ActionTarget : public NSObject {
 public:
  ActionTarget() {
    // The handler captures this, so the object must outlive any click. The fixture holds it
    // through target_ for the whole test.
    exposeSelector("showAboutPanel:", [this](const id&) { ++calls; });
  }
  int calls = 0;
};

class ClickControlTest : public TimelineTest {
 protected:
  ClickControlTest() {
    window_ = NSWindow::windowWithContentRect(CGRectMake(100, 100, 300, 200), NSWindowStyleMaskTitled);
    // The check box has neither target nor action, so only its binding can identify it. The button
    // below is the opposite case, with an action and no binding.
    auto checkbox = NSButton::checkboxWithTitle("Show icons in the Favorites bar", nullptr, "");
    checkbox->bind(NSValueBinding, NSUserDefaultsController::sharedUserDefaultsController(),
                   "values.bookmarkFaviconsEnabled");
    window_->contentView()->addSubview(checkbox);
    window_->contentView()->addSubview(NSButton::buttonWithTitle("About", target_, "showAboutPanel:"));
    window_->orderFront(nullptr);
  }
  void click(const std::string& control) {
    auto a = action(ActionKind::clickControl);
    a.control = control;
    run(a);
  }
  // A missing control does not make the action fail; it leaves a line in the Mac's record. The
  // comparison is with the whole line, so a change of its wording has to be made here too.
  bool noted(const std::string& control) {
    const std::string line = "no control \"" + control + "\" is shown to click";
    return std::find(mac().record().begin(), mac().record().end(), line) != mac().record().end();
  }

  // Created by its member initialiser, so it exists before the constructor body passes it to the
  // button.
  std::shared_ptr<ActionTarget> target_ = std::make_shared<ActionTarget>();
  std::shared_ptr<NSWindow> window_;
};

TEST_F(ClickControlTest, AControlIsFoundByItsBindingKeyPathOrItsAction) {
  struct Case {
    const char* control;
    bool toggled;
    int calls;
  };
  // One after the other: the check box toggles at each click of it.
  for (const auto& c : {Case{"bookmarkFaviconsEnabled", true, 0}, Case{"values.bookmarkFaviconsEnabled", false, 0},
                        Case{"showAboutPanel:", false, 1}, Case{"showAboutPanel", false, 2}}) {
    click(c.control);
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().boolForKey("bookmarkFaviconsEnabled"), c.toggled) << c.control;
    EXPECT_EQ(target_->calls, c.calls) << c.control;
    EXPECT_FALSE(noted(c.control)) << c.control;
  }
}

TEST_F(ClickControlTest, AControlThatIsNotShownIsNotClickedAndTheMacSaysSo) {
  // This is only the beginning of "showAboutPanel:", so it shows that a partial name does not
  // match.
  click("showAbout");
  EXPECT_TRUE(noted("showAbout"));
  window_->orderOut(nullptr);
  // This name finds the button while the window is on screen, so the miss is due to the window
  // being ordered out.
  click("showAboutPanel:");
  EXPECT_TRUE(noted("showAboutPanel:"));
  EXPECT_EQ(target_->calls, 0);
}

TEST_F(TimelineTest, DefaultsSetWhileTheApplicationIsQuitReachItsNextLaunch) {
  auto set = action(ActionKind::setDefault);
  set.key = "logVerbosity";
  set.value = PropertyList(2);
  run(set);
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("logVerbosity"), 2);

  // With the application gone, the setting has to be kept where the next launch reads it. The
  // value changes from 2 to 3 so that an old one would be noticed.
  quitApplication();
  set.value = PropertyList(3);
  run(set);
  // An action without a value removes the key. Here the key was never set, and the removal must
  // still succeed.
  auto removed = action(ActionKind::setDefault);
  removed.key = "absent";
  run(removed);
  launchApplication();
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("logVerbosity"), 3);
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("absent"));

  // The same removal with the application running, this time on a key that exists.
  auto removeSet = action(ActionKind::setDefault);
  removeSet.key = "logVerbosity";
  run(removeSet);
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("logVerbosity"));
}

}  // namespace

namespace {

// One action of a scene, read as the host reads it and run on a Mac with one Safari window of
// three tabs at [100, 100, 800, 600], and what it leaves.
struct ActionCase {
  const char* name;
  const char* action;
  std::function<void(sim::Mac&, const sim::Safari*)> check;
};

// gtest finds this by argument-dependent lookup and uses it to print a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

// Needs a running Safari with a focused window. The cases that close the window or quit Safari
// therefore check without it.
const sim::SafariWindow& front(const sim::Safari* safari) { return *safari->focusedWindow(); }
std::vector<std::string> titles(const sim::Safari* safari) {
  std::vector<std::string> result;
  for (const auto& tab : front(safari).tabs) result.push_back(tab.title);
  return result;
}

// Each case starts from a fresh Mac, so the order of the entries does not matter. Positions count
// from 0: moving tab 0 to 2 turns a, b, c into b, c, a, so "to" is the place the tab has
// afterwards. For the resize, the top edge is at 100 + 600 = 700, and a height of 400 below it
// puts the new origin at y 300.
const ActionCase kActions[] = {
    {"selectTab", R"({"do": "selectTab", "window": 0, "tab": 2})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(front(s).selectedIndex(), 2u); }},
    {"closeTab", R"({"do": "closeTab", "window": 0, "tab": 0})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(titles(s), (std::vector<std::string>{"b", "c"})); }},
    {"openTabAtAnIndex", R"({"do": "openTab", "window": 0, "title": "new", "url": "https://new/", "index": 1})",
     [](sim::Mac&, const sim::Safari* s) {
       // The new tab takes index 1 and pushes b and c one place to the right. Without an index, as
       // in the next case, it goes to the end.
       EXPECT_EQ(titles(s), (std::vector<std::string>{"a", "new", "b", "c"}));
       EXPECT_EQ(front(s).tabs[1].url, "https://new/");
     }},
    {"openTabAtTheEnd", R"({"do": "openTab", "window": 0, "title": "new"})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(titles(s), (std::vector<std::string>{"a", "b", "c", "new"})); }},
    {"moveTab", R"({"do": "moveTab", "window": 0, "tab": 0, "to": 2})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(titles(s), (std::vector<std::string>{"b", "c", "a"})); }},
    {"setTitle", R"({"do": "setTitle", "window": 0, "tab": 1, "title": "B", "label": "short"})",
     [](sim::Mac&, const sim::Safari* s) {
       EXPECT_EQ(front(s).tabs[1].title, "B");
       EXPECT_EQ(front(s).tabs[1].label, "short");
     }},
    {"moveWindowBy", R"({"do": "moveWindow", "window": 0, "by": [40, -20]})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(front(s).frame, CGRectMake(140, 80, 800, 600)); }},
    {"moveWindowTo", R"({"do": "moveWindow", "window": 0, "to": [5, 6]})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(front(s).frame, CGRectMake(5, 6, 800, 600)); }},
    // The top-left corner stays, as when the user drags the bottom-right one.
    {"resizeWindow", R"({"do": "resizeWindow", "window": 0, "size": [500, 400]})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(front(s).frame, CGRectMake(100, 300, 500, 400)); }},
    {"enterFullScreen", R"({"do": "enterFullScreen", "window": 0})",
     [](sim::Mac&, const sim::Safari* s) {
       EXPECT_TRUE(front(s).fullScreen);
       // A full-screen window takes the whole display, starting at the origin, whatever its frame
       // was before.
       EXPECT_EQ(front(s).frame, CGRectMake(0, 0, 1440, 900));
     }},
    {"closeWindow", R"({"do": "closeWindow", "window": 0})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_TRUE(s->windows().empty()); }},
    {"openWindow", R"({"do": "openWindow", "frame": [10, 20, 300, 200], "tabs": [{"title": "z"}]})",
     [](sim::Mac&, const sim::Safari* s) {
       // The window from the scene stays open, and titles() reads the focused window, so the check
       // below also shows that the new window received the focus.
       ASSERT_EQ(s->windows().size(), 2u);
       EXPECT_EQ(titles(s), std::vector<std::string>{"z"});
     }},
    {"showPopover", R"({"do": "showPopover", "window": 0, "button": 3, "frame": [300, 500, 200, 100]})",
     [](sim::Mac&, const sim::Safari* s) {
       // Stops this check when there is no popover, since the lines below dereference it.
       ASSERT_TRUE(front(s).popover);
       EXPECT_EQ(front(s).popover->button, 3u);
       EXPECT_EQ(front(s).popover->frame, CGRectMake(300, 500, 200, 100));
     }},
    {"activateFinder", R"({"do": "activate", "bundleIdentifier": "com.apple.finder"})",
     [](sim::Mac& mac, const sim::Safari*) {
       // The Finder is running although the scene does not mention it. The frontmost application
       // is given as a process id, so it is compared with the Finder's pid.
       auto& applications = mac.service<sim::Applications>();
       EXPECT_EQ(applications.frontmost(), applications.running("com.apple.finder")->pid);
     }},
    {"quit", R"({"do": "quit", "bundleIdentifier": "com.apple.Safari"})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(s, nullptr); }},
    {"setScripting", R"({"do": "setScripting", "bundleIdentifier": "com.apple.Safari", "scripting": "timeout"})",
     [](sim::Mac&, const sim::Safari* s) { EXPECT_EQ(s->scripting, sim::SafariScripting::timeout); }},
    {"revokeAccessibility", R"({"do": "revokeAccessibility"})",
     [](sim::Mac& mac, const sim::Safari*) { EXPECT_FALSE(mac.accessibilityTrusted); }},
    {"answerAlert", R"({"do": "answerAlert", "button": 2})",
     [](sim::Mac& mac, const sim::Safari*) { EXPECT_EQ(mac.service<sim::Panels>().takeAlertAnswer(), 2); }},
};

// Does not derive from TimelineTest because the scene text depends on the parameter, so each case
// builds its own scene and world in the test body.
class TimelineActionTest : public testing_support::SimulatedMacTest,
                           public ::testing::WithParamInterface<ActionCase> {};

TEST_P(TimelineActionTest, AnActionChangesTheMacAsItSays) {
  const std::string text = std::string(R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [
      {"frame": [100, 100, 800, 600], "tabs": [{"title": "a"}, {"title": "b"}, {"title": "c"}]}]}],
    "timeline": [)") + GetParam().action;
  // Every case happens at 1 second.
  host::Scene scene = sceneOf(text.substr(0, text.size() - 1) + R"(, "at": 1}]})");
  ASSERT_EQ(scene.timeline.size(), 1u);
  host::SceneWorld world(scene, mac());
  ASSERT_EQ(host::buildMac(world), "");
  // ASSERT stops the test on an error, so check never looks at a Mac on which the action failed.
  ASSERT_EQ(host::runAction(world, scene.timeline[0], "/nonexistent"), "");
  // Safari is looked up only after the action has run, so that the quit case gets null instead of
  // a pointer to the instance that was running before.
  GetParam().check(mac(), mac().service<sim::Browsers>().running(sim::kSafariBundleIdentifier));
}

// Names each test after its case instead of its position, so a failure or a filter refers to the
// action and stays valid when cases are added.
INSTANTIATE_TEST_SUITE_P(Cases, TimelineActionTest, ::testing::ValuesIn(kActions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
