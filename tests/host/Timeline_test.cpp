#include "host/Timeline.h"

#include <gtest/gtest.h>

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSUserDefaultsController.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/SimulatedMac.h"

namespace {

using host::ActionKind;
using host::SceneAction;

host::Scene sceneOf(const std::string& text) {
  auto result = host::parseScene(text, "scene.json");
  EXPECT_TRUE(std::holds_alternative<host::Scene>(result)) << std::get<host::SceneError>(result).text();
  return std::get<host::Scene>(result);
}

class TimelineTest : public testing_support::SimulatedMacTest {
 protected:
  explicit TimelineTest(const std::string& scene = "{}") : scene_(sceneOf(scene)), world_(scene_, mac()) {
    EXPECT_EQ(host::buildMac(world_), "");
  }

  void run(SceneAction action) { EXPECT_EQ(host::runAction(world_, action, "/nonexistent"), ""); }
  SceneAction action(ActionKind kind) {
    SceneAction a;
    a.kind = kind;
    if (!scene_.browsers.empty()) a.browser = scene_.browsers.front().bundleIdentifier;
    return a;
  }
  sim::Safari& safari() { return *mac().service<sim::Browsers>().running(sim::kSafariBundleIdentifier); }

  host::Scene scene_;
  host::SceneWorld world_;
};

class WindowIndexTest : public TimelineTest {
 protected:
  WindowIndexTest()
      : TimelineTest(R"({"browsers": [{"bundleIdentifier": "com.apple.Safari", "windows": [
          {"frame": [0, 0, 800, 600], "tabs": [{"title": "first"}]},
          {"frame": [50, 50, 700, 500], "tabs": [{"title": "second"}]}]}]})") {}
};

TEST_F(WindowIndexTest, IndicesNameTheSceneWindowsInOrderThenTheOpenedOnes) {
  ASSERT_EQ(safari().windows().size(), 2u);
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "first");

  auto focus = action(ActionKind::focusWindow);
  focus.window = 1;
  run(focus);
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "second");

  auto open = action(ActionKind::openWindow);
  open.windowSpec.frame = CGRectMake(10, 10, 300, 200);
  open.windowSpec.tabs = {{"third"}};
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
  const auto* second = safari().window(world_.windows.id(sim::kSafariBundleIdentifier.data(), 1).value());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->frame.origin.x, 90);
  EXPECT_EQ(second->frame.origin.y, 30);
}

TEST_F(WindowIndexTest, ABrowserLaunchedAgainOpensTheSceneWindowsUnderTheirIndices) {
  auto quit = action(ActionKind::quit);
  quit.bundleIdentifier = sim::kSafariBundleIdentifier;
  run(quit);
  EXPECT_EQ(mac().service<sim::Browsers>().running(sim::kSafariBundleIdentifier), nullptr);
  auto launch = action(ActionKind::launch);
  launch.bundleIdentifier = sim::kSafariBundleIdentifier;
  run(launch);
  auto focus = action(ActionKind::focusWindow);
  focus.window = 1;
  run(focus);
  EXPECT_EQ(safari().focusedWindow()->tabs[0].title, "second");
}

// Stands in for the preferences window's controller.
class ActionTarget : public NSObject {
 public:
  ActionTarget() {
    exposeSelector("showAboutPanel:", [this](const id&) { ++calls; });
  }
  int calls = 0;
};

class ClickControlTest : public TimelineTest {
 protected:
  ClickControlTest() {
    window_ = NSWindow::windowWithContentRect(CGRectMake(100, 100, 300, 200), NSWindowStyleMaskTitled);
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
  bool noted(const std::string& control) {
    const std::string line = "no control \"" + control + "\" is shown to click";
    return std::find(mac().record().begin(), mac().record().end(), line) != mac().record().end();
  }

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
  click("showAbout");
  EXPECT_TRUE(noted("showAbout"));
  window_->orderOut(nullptr);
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

  quitApplication();
  set.value = PropertyList(3);
  run(set);
  auto removed = action(ActionKind::setDefault);
  removed.key = "absent";
  run(removed);
  launchApplication();
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("logVerbosity"), 3);
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("absent"));

  auto removeSet = action(ActionKind::setDefault);
  removeSet.key = "logVerbosity";
  run(removeSet);
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().objectForKey("logVerbosity"));
}

}  // namespace
