// The overlay window: how it is configured, that clicks pass through it, and how "Main" makes it.

#include "overlay/OverlayWindow.h"

#include <gtest/gtest.h>

#include "host/ApplicationMain.h"
#include "overlay/OverlayViewController.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSStoryboard.h"
#include "platform/appkit/NSWindow.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/overlay/OverlayTest.h"
#include "tests/support/ApplicationBundle.h"

namespace {

using overlay_testing::OverlayTest;

class OverlayWindowTest : public OverlayTest {};

TEST_F(OverlayWindowTest, AddsItsOwnFlagsToWhatTheInterfaceFileAsks) {
  struct Case {
    NSWindowStyleMask given;
    NSWindowStyleMask expected;
  };
  // Borderless is 0, so the first case must come out as the full-size content bit alone. The
  // second asks for titled and resizable, 1 | 8 = 9, and must keep both and gain 1 << 15, which
  // gives 0x8009. Because the bit is written as a number there, that case also pins the value of
  // the constant.
  for (const auto& c : {Case{NSWindowStyleMaskBorderless, NSWindowStyleMaskFullSizeContentView},
                        Case{NSWindowStyleMaskTitled | NSWindowStyleMaskResizable,
                             NSWindowStyleMaskTitled | NSWindowStyleMaskResizable | (1ul << 15)}}) {
    auto window = NSWindow::windowWithContentRect<OverlayWindow>(CGRectMake(10, 20, 300, 40), c.given);
    EXPECT_EQ(window->styleMask(), c.expected) << c.given;
    EXPECT_EQ(window->backgroundColor(), NSColor::clearColor());
    EXPECT_FALSE(window->hasShadow());
    EXPECT_FALSE(window->isOpaque());
    EXPECT_EQ(window->level(), 3);
    EXPECT_TRUE(window->ignoresMouseEvents());
    // Every space, left out of window cycling, beside full-screen windows.
    EXPECT_EQ(window->collectionBehavior(), 0x149u);
    EXPECT_EQ(window->titleVisibility(), NSWindowTitleHidden);
  }
}

TEST_F(OverlayWindowTest, ClicksOnTheOverlayReachSafariBelow) {
  auto& safari = launchSafari();
  const auto layout = *safari.layout(safari.windows()[0].id);
  // The overlay takes exactly the frame of Safari's window, so the click further down lands inside
  // both windows and can reach the tab only if the overlay lets it through.
  auto window = NSWindow::windowWithContentRect<OverlayWindow>(layout.window, NSWindowStyleMaskBorderless);
  window->orderFront(nullptr);
  // Visibility and level are read from the window server's record, not from the window object, so
  // the test sees what ordering the window front did on the server's side.
  const auto* server = mac().service<sim::WindowServer>().window(window->windowNumber());
  ASSERT_TRUE(server && server->visible);
  EXPECT_GT(server->level, 0) << "floats above Safari's windows";

  // The tabs count from 0, so tabs[2] is the third one, titled "Three".
  input().click(middle(layout.tabs[2].frame));
  runLoop().runReady();
  EXPECT_EQ(safari.windows()[0].selectedTab().title, "Three");
}

// "Main" holds the overlay: its window, controller and the two containers it draws into.
TEST_F(OverlayWindowTest, MainHoldsTheOverlayWindowWithItsControllerAndContainers) {
  ASSERT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
  registerApplicationClasses();
  auto storyboard = NSStoryboard::storyboardWithName("Main", nullptr);
  ASSERT_TRUE(storyboard);
  auto objects = storyboard->instantiateApplicationObjects(NSApplication::sharedApplication());
  ASSERT_TRUE(objects);

  // The storyboard's objects arrive as one mixed list, so the cast picks out the overlay. It stays
  // null when no object has that class, which the assertion after the loop reports.
  std::shared_ptr<OverlayWindow> window;
  for (const auto& object : *objects) {
    if (auto w = std::dynamic_pointer_cast<OverlayWindow>(object)) window = w;
  }
  ASSERT_TRUE(window);
  EXPECT_EQ(window->collectionBehavior(), 0x149u) << "made through its designated initialiser";
  auto controller = std::dynamic_pointer_cast<OverlayViewController>(window->contentViewController());
  ASSERT_TRUE(controller);
  EXPECT_EQ(window->contentView(), controller->view());

  // Taken before any resizing, because both containers are measured against this starting size.
  const NSRect content = window->contentView()->bounds();
  for (const auto& container : {controller->tabIconContainer(), controller->bookmarkIconContainer()}) {
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->isFlipped());
    EXPECT_EQ(container->window(), window);
    // A rectangle converted from the screen into the window serves as a frame in either one.
    EXPECT_EQ(container->convertRectToView(container->bounds(), nullptr), content);
    window->setFrame(CGRectMake(50, 500, 1000, 90), false);
    EXPECT_EQ(container->convertRectToView(container->bounds(), nullptr), window->contentView()->bounds())
        << "keeps covering the content area";
    // Back to the starting size, since the next container is compared with content too. The origin
    // may differ from the first one, because the rectangles are compared in window coordinates.
    window->setFrame(CGRectMake(0, 0, content.size.width, content.size.height), false);
  }
  EXPECT_NE(controller->tabIconContainer(), controller->bookmarkIconContainer());
}

}  // namespace
