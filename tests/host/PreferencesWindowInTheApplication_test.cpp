// The preferences window as the launched application brings it up from the built bundle.

#include <gmock/gmock.h>

#include "app/AppDelegate.h"
#include "app/PreferencesViewController.h"
#include "app/PreferencesWindowController.h"
#include "host/ApplicationMain.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSButton.h"
#include "platform/foundation/NSURL.h"
#include "platform/sim/ApplicationBundle.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

class PreferencesWindowInTheApplicationTest : public testing_support::SimulatedMacTest {};

TEST_F(PreferencesWindowInTheApplicationTest, DelegateShowsTheSceneFromMainAndTheApplicationFollowsIt) {
  ASSERT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
  ASSERT_EQ(sim::launchApplicationBundle(mac(), applicationMain), 0) << testing::PrintToString(mac().record());
  // Lets the work that the launch left ready on the run loop happen before the delegate is asked
  // for its controller.
  runLoop().runReady();
  auto application = NSApplication::sharedApplication();
  auto delegate = std::dynamic_pointer_cast<AppDelegate>(application->delegate());
  ASSERT_TRUE(delegate);
  auto controller = std::dynamic_pointer_cast<PreferencesWindowController>(delegate->preferencesWindowController());
  ASSERT_TRUE(controller) << testing::PrintToString(mac().record());
  EXPECT_EQ(application->activationPolicy(), NSApplicationActivationPolicyAccessory);

  int interactions = 0;
  // A null sender means that a notification from any object counts. The block holds a reference to
  // the local counter, so the token is kept to take the observer away before the counter goes out
  // of scope.
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      PreferencesWindowController::didInteractNotification(), nullptr, [&](const NSNotification&) { ++interactions; });

  delegate->showPreferencesWindow();
  runLoop().runReady();
  auto window = controller->window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(window->delegate(), controller);
  EXPECT_EQ(application->activationPolicy(), NSApplicationActivationPolicyRegular);
  // At least one, since the test does not fix how many interactions showing the window reports.
  EXPECT_GE(interactions, 1);
  auto content = std::dynamic_pointer_cast<PreferencesViewController>(window->contentViewController());
  ASSERT_TRUE(content);
  ASSERT_TRUE(content->stackView());
  EXPECT_GE(content->stackView()->arrangedSubviews().size(), 6u);

  // The newsletter button of the window reaches the application's delegate.
  std::shared_ptr<NSButton> newsletter;
  // The button is found by its action and not by its position, so the order of the views may
  // change; the cast gives null for a view that is no button.
  for (const auto& view : content->stackView()->arrangedSubviews()) {
    auto button = std::dynamic_pointer_cast<NSButton>(view);
    if (button && button->action() == "subscribeToNewsletter:") newsletter = button;
  }
  ASSERT_TRUE(newsletter);
  newsletter->performClick(nullptr);
  const auto& record = mac().record();
  // Exactly one entry: a click that did not reach the delegate gives 0, and one handled twice
  // gives 2.
  EXPECT_EQ(std::count(record.begin(), record.end(), "opened URL " + AppDelegate::newsletterPageURL()->absoluteString()),
            1);

  // Kept because showing the window has already raised the count, so only a further rise proves
  // that closing reports an interaction. No run loop turn follows close(), so the policy must
  // change and the notification arrive within the call.
  const int beforeClosing = interactions;
  controller->close();
  EXPECT_EQ(application->activationPolicy(), NSApplicationActivationPolicyAccessory);
  EXPECT_GT(interactions, beforeClosing);
  NSNotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace
