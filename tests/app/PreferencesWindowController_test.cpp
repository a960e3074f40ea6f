/*
 * Checks PreferencesWindowController: the look it gives its window on loading, the activation
 * policy it sets while the window is in use, and the notification it posts at each interaction.
 * The fixture listens for that notification throughout a test and notes the policy in force at
 * each posting, so the order of the two can be checked. The window comes out of a coder, and the
 * controller has to be its delegate to hear of key changes and closing.
 */
#include "app/PreferencesWindowController.h"

#include <gmock/gmock.h>

#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSCoder.h"
#include "platform/sim/Applications.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;

class PreferencesWindowControllerTest : public testing_support::SimulatedMacTest {
 protected:
  PreferencesWindowControllerTest() {
    application()->setActivationPolicy(NSApplicationActivationPolicyAccessory);
    observation_ = NSNotificationCenter::defaultCenter().addObserverForName(
        PreferencesWindowController::didInteractNotification(), nullptr,
        [this](const NSNotification& notification) {
          posts.push_back(notification);
          // Read inside the callback, because a check after the event would see only the final
          // policy.
          policiesAtPost.push_back(application()->activationPolicy());
        });
  }
  // The callback captures this fixture, so it is removed while the vectors it fills still exist.
  ~PreferencesWindowControllerTest() override { NSNotificationCenter::defaultCenter().removeObserver(observation_); }

  static std::shared_ptr<NSApplication> application() { return NSApplication::sharedApplication(); }

  // As the interface file makes it: the window from the archive, the controller its delegate.
  std::shared_ptr<PreferencesWindowController> makeController(
      NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                                NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable) {
    window = NSWindow::windowWithContentRect(CGRectMake(100, 100, 400, 300), style);
    NSCoder coder;
    // The controller looks its window up under this key when it is decoded.
    coder.encodeObject(window, "window");
    auto controller = std::make_shared<PreferencesWindowController>();
    EXPECT_TRUE(controller->initWithCoder(coder));
    // Without this the controller would not hear that the window became key, resigned key or is
    // closing.
    window->setDelegate(controller);
    return controller;
  }

  // The window from the latest makeController() call, null before that.
  std::shared_ptr<NSWindow> window;
  std::vector<NSNotification> posts;
  // Runs parallel to posts: each entry is the policy at the moment the posting with the same index
  // arrived.
  std::vector<NSApplicationActivationPolicy> policiesAtPost;

 private:
  id observation_;
};

TEST_F(PreferencesWindowControllerTest, NotificationNameIsTheClassNameWithItsSuffix) {
  EXPECT_EQ(PreferencesWindowController::didInteractNotification(),
            "PreferencesWindowController.didInteractNotification");
}

TEST_F(PreferencesWindowControllerTest, LoadingTheWindowStylesItOnceAndKeepsOnlyTheCloseButton) {
  auto controller = makeController();
  EXPECT_EQ(window->backgroundColor(), NSColor::windowBackgroundColor());  // not before loading
  // The first request for the window loads it, and the styling is applied then. It must be the
  // very window from the coder.
  ASSERT_EQ(controller->window(), window);

  EXPECT_EQ(window->backgroundColor(), NSColor::whiteColor());
  EXPECT_EQ(window->titleVisibility(), NSWindowTitleHidden);
  EXPECT_TRUE(window->titlebarAppearsTransparent());
  EXPECT_TRUE(window->isMovableByWindowBackground());
  EXPECT_FALSE(window->standardWindowButton(NSWindowCloseButton)->isHidden());
  EXPECT_TRUE(window->standardWindowButton(NSWindowMiniaturizeButton)->isHidden());
  EXPECT_TRUE(window->standardWindowButton(NSWindowZoomButton)->isHidden());
  // Loading and styling are not an interaction.
  EXPECT_TRUE(posts.empty());
}

TEST_F(PreferencesWindowControllerTest, WindowWithoutTitleBarButtonsIsStyledWithoutThem) {
  // With only the titled style the window has no buttons to hide. The controller has to get past
  // that and still apply the rest of the look.
  auto controller = makeController(NSWindowStyleMaskTitled);
  controller->window();
  EXPECT_EQ(window->backgroundColor(), NSColor::whiteColor());
  EXPECT_TRUE(window->isMovableByWindowBackground());
}

TEST_F(PreferencesWindowControllerTest, ControllerWithoutWindowLoadsNothing) {
  auto controller = std::make_shared<PreferencesWindowController>();
  NSCoder empty;
  ASSERT_TRUE(controller->initWithCoder(empty));
  EXPECT_EQ(controller->window(), nullptr);
  // Becoming regular here would leave a Dock icon without a window, and no closing to take it away
  // again.
  controller->showWindow(nullptr);
  EXPECT_TRUE(posts.empty());
  EXPECT_EQ(application()->activationPolicy(), NSApplicationActivationPolicyAccessory);
}

TEST_F(PreferencesWindowControllerTest, RegularWhileInUseAccessoryAgainOnClose) {
  auto& applications = mac().service<sim::Applications>();
  // Another application to take the focus, so that the window can resign key without being closed.
  auto finder = applications.launchProcess("Finder", "com.apple.finder");
  application()->activateIgnoringOtherApps(true);
  auto controller = makeController();

  controller->showWindow(nullptr);
  EXPECT_EQ(application()->activationPolicy(), NSApplicationActivationPolicyRegular);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].object, controller);
  EXPECT_EQ(posts[0].userInfo, nullptr);

  // The user clicks into another application: the Dock icon and menu bar stay.
  applications.activate(finder->pid);
  EXPECT_EQ(application()->activationPolicy(), NSApplicationActivationPolicyRegular);
  EXPECT_EQ(posts.size(), 2u);

  // ... and comes back.
  application()->activateIgnoringOtherApps(true);
  EXPECT_EQ(posts.size(), 3u);

  // The window has already resigned key when it closes. This is the fourth posting, and closing
  // adds the fifth and last.
  applications.activate(finder->pid);
  controller->close();
  EXPECT_EQ(application()->activationPolicy(), NSApplicationActivationPolicyAccessory);
  // The last posting already sees the accessory policy, so the controller switches before it
  // posts. Losing key, in the second and fourth postings, changes nothing.
  EXPECT_THAT(policiesAtPost,
              ElementsAre(NSApplicationActivationPolicyRegular, NSApplicationActivationPolicyRegular,
                          NSApplicationActivationPolicyRegular, NSApplicationActivationPolicyRegular,
                          NSApplicationActivationPolicyAccessory));
  for (const auto& post : posts) EXPECT_EQ(post.object, controller);
}

TEST_F(PreferencesWindowControllerTest, ClosingTheKeyWindowEndsAccessory) {
  auto controller = makeController();
  controller->showWindow(nullptr);
  controller->close();
  // Will-close, then the window resigns key on its way out; resigning leaves the policy alone.
  EXPECT_EQ(posts.size(), 3u);
  // The three postings are showing, will-close and resigning key. As resigning comes last, a
  // handler that set the regular policy there would undo the switch made on closing.
  EXPECT_EQ(application()->activationPolicy(), NSApplicationActivationPolicyAccessory);

  // Shown again later: regular again, and the styling is as it was.
  controller->showWindow(nullptr);
  EXPECT_EQ(application()->activationPolicy(), NSApplicationActivationPolicyRegular);
  EXPECT_EQ(window->backgroundColor(), NSColor::whiteColor());
}

TEST_F(PreferencesWindowControllerTest, OnlyKeyChangesAndClosingAnnounceAnInteraction) {
  auto controller = makeController();
  // Loads the window without showing it. From here the window's own methods are used, so the
  // controller learns of events only as its delegate.
  controller->window();
  window->orderFront(nullptr);  // shown, not key
  window->orderOut(nullptr);
  EXPECT_TRUE(posts.empty());

  // Making the key window key again is no change.
  window->makeKeyAndOrderFront(nullptr);
  window->makeKeyAndOrderFront(nullptr);
  // Only the first of the two calls changes the key status, so there is one posting.
  EXPECT_EQ(posts.size(), 1u);
}

}  // namespace
