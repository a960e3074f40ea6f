#include "platform/appkit/NSWindow.h"

#include <gmock/gmock.h>

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSViewController.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;

class NSWindowTest : public testing_support::SimulatedMacTest {
 protected:
  sim::WindowServer& server() { return mac().service<sim::WindowServer>(); }

  // A window of another process (a browser window, say) that records the mouse events it takes.
  int browserWindow(CGRect frame) {
    sim::ServerWindow window;
    window.frame = frame;
    window.visible = true;
    window.handleMouse = [this](const sim::MouseEvent& event) { browserClicks.push_back(event.location); };
    return server().addWindow(std::move(window));
  }

  // An overlay-like window: borderless, floating, transparent to the mouse.
  std::shared_ptr<NSWindow> overlay(CGRect frame) {
    auto window = NSWindow::windowWithContentRect(frame, NSWindowStyleMaskBorderless);
    window->setLevel(NSFloatingWindowLevel);
    window->setIgnoresMouseEvents(true);
    window->orderFront(nullptr);
    return window;
  }

  std::vector<CGPoint> browserClicks;
};

TEST_F(NSWindowTest, ClickOnAWindowThatIgnoresTheMouseReachesTheWindowBelow) {
  int browser = browserWindow(CGRectMake(100, 60, 1200, 800));
  auto window = overlay(CGRectMake(100, 760, 1200, 100));
  CGPoint insideBoth{300, 780};

  // The overlay is in front of the browser window, yet the click goes through it.
  EXPECT_EQ(server().windowsFrontToBack().front()->windowNumber, window->windowNumber());
  const sim::ServerWindow* target = server().windowForMouse(insideBoth);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->windowNumber, browser);
  target->handleMouse({sim::MouseEventKind::leftDown, insideBoth});
  EXPECT_THAT(browserClicks, ElementsAre(insideBoth));

  // A window that takes the mouse catches the same click.
  window->setIgnoresMouseEvents(false);
  EXPECT_EQ(server().windowForMouse(insideBoth)->windowNumber, window->windowNumber());
  window->orderOut(nullptr);
  EXPECT_EQ(server().windowForMouse(insideBoth)->windowNumber, browser);
}

TEST_F(NSWindowTest, FloatingLevelStaysAboveNormalWindowsOrderedFrontLater) {
  auto floating = overlay(CGRectMake(0, 0, 100, 100));
  auto normal = NSWindow::windowWithContentRect(CGRectMake(0, 0, 100, 100), NSWindowStyleMaskTitled);
  normal->orderFront(nullptr);
  int browser = browserWindow(CGRectMake(0, 0, 100, 100));

  std::vector<int> order;
  for (const auto* w : server().windowsFrontToBack()) order.push_back(w->windowNumber);
  EXPECT_THAT(order, ElementsAre(floating->windowNumber(), browser, normal->windowNumber()));
  EXPECT_EQ(server().window(floating->windowNumber())->level, 3);
  EXPECT_EQ(server().window(floating->windowNumber())->owner, mac().processes().thisApplication()->pid);

  normal->orderFront(nullptr);
  EXPECT_EQ(server().windowsFrontToBack()[1]->windowNumber, normal->windowNumber());
}

TEST_F(NSWindowTest, ConvertRectFromScreenIsRelativeToTheWindowFrame) {
  struct Case {
    CGRect windowFrame;
    CGRect screenRect;
    CGRect inWindow;
  };
  const Case cases[] = {
      {CGRectMake(100, 60, 1200, 800), CGRectMake(104, 763, 16, 16), CGRectMake(4, 703, 16, 16)},
      {CGRectMake(0, 0, 1440, 900), CGRectMake(10, 20, 12, 12), CGRectMake(10, 20, 12, 12)},
      // A window on a screen left of and below the first one.
      {CGRectMake(-1280, -200, 800, 600), CGRectMake(-1270, -190, 16, 16), CGRectMake(10, 10, 16, 16)},
  };
  auto window = overlay(CGRectZero);
  for (const auto& c : cases) {
    window->setFrame(c.windowFrame, true);
    EXPECT_EQ(window->convertRectFromScreen(c.screenRect), c.inWindow);
    EXPECT_EQ(window->convertRectToScreen(c.inWindow), c.screenRect);
  }
}

TEST_F(NSWindowTest, ContainersThatFollowTheWindowKeepCoveringItsContentAfterSetFrame) {
  auto window = overlay(CGRectMake(0, 0, 400, 100));
  auto tabs = std::make_shared<NSView>(CGRectMake(0, 0, 400, 100));
  tabs->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
  // A view pinned to the top right corner, for contrast.
  auto badge = std::make_shared<NSView>(CGRectMake(380, 80, 20, 20));
  badge->setAutoresizingMask(NSViewMinXMargin | NSViewMinYMargin);
  window->contentView()->addSubview(tabs);
  window->contentView()->addSubview(badge);

  window->setFrame(CGRectMake(100, 60, 1200, 800), true);
  EXPECT_EQ(window->contentView()->frame(), CGRectMake(0, 0, 1200, 800));
  EXPECT_EQ(tabs->frame(), CGRectMake(0, 0, 1200, 800));
  EXPECT_EQ(badge->frame(), CGRectMake(1180, 780, 20, 20));
  EXPECT_EQ(server().window(window->windowNumber())->frame, CGRectMake(100, 60, 1200, 800));

  // A rectangle converted from the screen serves directly as a frame in the container.
  auto icon = std::make_shared<NSView>(window->convertRectFromScreen(CGRectMake(104, 763, 16, 16)));
  tabs->addSubview(icon);
  EXPECT_EQ(window->convertRectToScreen(icon->convertRectToView(icon->bounds(), nullptr)),
            CGRectMake(104, 763, 16, 16));
}

TEST_F(NSWindowTest, TitledWindowHasATitleBarAboveItsContent) {
  auto window = NSWindow::windowWithContentRect(
      CGRectMake(200, 200, 480, 300), NSWindowStyleMaskTitled | NSWindowStyleMaskClosable | NSWindowStyleMaskMiniaturizable);
  EXPECT_EQ(window->frame(), CGRectMake(200, 200, 480, 300 + kTitleBarHeight));
  EXPECT_EQ(window->contentView()->frame(), CGRectMake(0, 0, 480, 300));
  EXPECT_TRUE(window->standardWindowButton(NSWindowCloseButton));
  EXPECT_TRUE(window->standardWindowButton(NSWindowMiniaturizeButton));
  EXPECT_FALSE(window->standardWindowButton(NSWindowZoomButton));

  window->setStyleMask(window->styleMask() | NSWindowStyleMaskFullSizeContentView);
  EXPECT_EQ(window->contentView()->frame(), CGRectMake(0, 0, 480, 300 + kTitleBarHeight));

  window->center();
  // Centred across, a little above the middle of the 1440 x 900 screen.
  EXPECT_EQ(window->frame().origin.x, (1440 - 480) / 2.0);
  EXPECT_GT(window->frame().origin.y, (900 - window->frame().size.height) / 2);
}

class RecordingDelegate : public NSObject, public NSWindowDelegate {
 public:
  explicit RecordingDelegate(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void windowDidBecomeKey(const NSNotification&) override { log_.push_back(name_ + " became key"); }
  void windowDidResignKey(const NSNotification&) override { log_.push_back(name_ + " resigned key"); }
  void windowWillClose(const NSNotification&) override { log_.push_back(name_ + " will close"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST_F(NSWindowTest, KeyStatusMovesBetweenWindowsAndEndsWhenTheKeyWindowCloses) {
  std::vector<std::string> log;
  auto first = NSWindow::windowWithContentRect(CGRectMake(0, 0, 100, 100), NSWindowStyleMaskTitled);
  auto second = NSWindow::windowWithContentRect(CGRectMake(0, 0, 100, 100), NSWindowStyleMaskTitled);
  auto firstDelegate = std::make_shared<RecordingDelegate>("first", log);
  auto secondDelegate = std::make_shared<RecordingDelegate>("second", log);
  first->setDelegate(firstDelegate);
  // Connected by key, as the interface file connects outlets.
  second->setValueForKey(KeyValue(secondDelegate), "delegate");
  auto borderless = overlay(CGRectMake(0, 0, 10, 10));

  first->makeKeyAndOrderFront(nullptr);
  first->makeKeyAndOrderFront(nullptr);
  second->makeKeyAndOrderFront(nullptr);
  borderless->makeKeyWindow();  // cannot become key
  EXPECT_TRUE(second->isKeyWindow());
  second->close();
  EXPECT_FALSE(second->isVisible());
  EXPECT_FALSE(second->isKeyWindow());
  EXPECT_THAT(log, ElementsAre("first became key", "first resigned key", "second became key",
                               "second will close", "second resigned key"));
}

class AppearanceRecorder : public NSViewController {
 public:
  void viewDidLoad() override { log.push_back("viewDidLoad"); }
  void viewWillAppear() override { log.push_back("viewWillAppear"); }
  void viewDidAppear() override { log.push_back("viewDidAppear"); }
  std::vector<std::string> log;
};

TEST_F(NSWindowTest, ContentControllerLoadsItsViewOnceAndHearsEachAppearance) {
  auto window = NSWindow::windowWithContentRect(CGRectMake(0, 0, 300, 200), NSWindowStyleMaskTitled);
  auto controller = std::make_shared<AppearanceRecorder>();
  window->setContentViewController(controller);
  EXPECT_EQ(window->contentView(), controller->view());
  EXPECT_EQ(controller->view()->window(), window);
  EXPECT_EQ(controller->view()->frame(), CGRectMake(0, 0, 300, 200));
  window->makeKeyAndOrderFront(nullptr);
  window->orderFront(nullptr);  // already visible: no new appearance
  window->orderOut(nullptr);
  window->orderFront(nullptr);
  EXPECT_THAT(controller->log, ElementsAre("viewDidLoad", "viewWillAppear", "viewDidAppear",
                                           "viewWillAppear", "viewDidAppear"));
}

TEST_F(NSWindowTest, ReleasedWindowLeavesTheServer) {
  auto window = overlay(CGRectMake(0, 0, 100, 100));
  int number = window->windowNumber();
  window.reset();
  EXPECT_EQ(server().window(number), nullptr);
}

}  // namespace
