// The preferences scene of the built bundle's "Main", with the two controllers behind it.

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "app/PreferencesViewController.h"
#include "app/PreferencesWindowController.h"
#include "platform/appkit/InterfaceClasses.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSStoryboard.h"
#include "platform/appkit/NSUserDefaultsController.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/services/UpdateChecker.h"
#include "platform/sim/ApplicationBundle.h"
#include "platform/sim/Applications.h"
#include "platform/sim/LoginItems.h"
#include "platform/sim/services/UpdateServer.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::Contains;
using testing::IsSupersetOf;

// The interface file inside the installed bundle. The fixture rewrites it before a scene is
// loaded.
const std::string kMain = std::string(sim::kApplicationBundlePath) + "/Contents/Resources/Main.storyboard";

// Loads the real preferences scene from the built bundle, so the tests see its outlets, actions
// and bindings as the interface file has them. Each test calls loadScene() first; the button
// lookups and the two controllers are usable only after it has succeeded.
class PreferencesSceneTest : public testing_support::SimulatedMacTest {
 protected:
  PreferencesSceneTest() {
    EXPECT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
    // The application part names classes of other layers; this scene needs none of them.
    auto document = nlohmann::json::parse(*mac().disk().readFile(kMain));
    document.erase("application");
    EXPECT_TRUE(mac().disk().writeFileAtomically(kMain, document.dump()));
    // The storyboard names its controller classes as text. Both have to be registered before
    // loading, or the casts in loadScene() would not find the expected types.
    registerInterfaceClass<PreferencesWindowController>("PreferencesWindowController");
    registerInterfaceClass<PreferencesViewController>("PreferencesViewController");
    // Starting as an accessory makes the change to a regular application on showing the window,
    // and the way back on closing it, visible.
    NSApplication::sharedApplication()->setActivationPolicy(NSApplicationActivationPolicyAccessory);
  }

  // What the application delegate does at start-up.
  void loadScene() {
    // A failed ASSERT leaves only this function. Callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // so that the test stops as well.
    auto storyboard = NSStoryboard::storyboardWithName("Main", nullptr);
    ASSERT_TRUE(storyboard) << testing::PrintToString(mac().record());
    windowController = std::dynamic_pointer_cast<PreferencesWindowController>(
        storyboard->instantiateControllerWithIdentifier("preferences"));
    ASSERT_TRUE(windowController) << testing::PrintToString(mac().record());
    viewController = std::dynamic_pointer_cast<PreferencesViewController>(windowController->contentViewController());
    ASSERT_TRUE(viewController);
    // The stack outlet must be connected, because the lookups below go through it without checking
    // again.
    ASSERT_TRUE(viewController->stackView());
  }

  // The arranged control whose binding names `keyPath`.
  std::shared_ptr<NSButton> buttonBoundTo(const std::string& keyPath) {
    // Goes through the arranged views in order and returns the first button whose value, title or
    // enabled state is bound to the key path. Buttons nested inside other views are not searched.
    // A miss records a failure and returns null.
    for (const auto& view : viewController->stackView()->arrangedSubviews()) {
      auto button = std::dynamic_pointer_cast<NSButton>(view);
      if (!button) continue;
      for (const auto& binding : {NSValueBinding, NSTitleBinding, NSEnabledBinding}) {
        if (auto info = button->infoForBinding(binding); info && info->observedKeyPath == keyPath) return button;
      }
    }
    ADD_FAILURE() << "nothing bound to " << keyPath;
    return nullptr;
  }
  // The target must match as well as the action, so a button that sends the same action to another
  // object is passed over. A miss records a failure and returns null.
  std::shared_ptr<NSButton> buttonSending(const SEL& action) {
    for (const auto& view : viewController->stackView()->arrangedSubviews()) {
      auto button = std::dynamic_pointer_cast<NSButton>(view);
      if (button && button->action() == action && button->target() == viewController) return button;
    }
    ADD_FAILURE() << "no button sends " << action;
    return nullptr;
  }

  // Compares whole lines, so the caller has to give the complete text of the entry.
  bool recordHas(const std::string& line) {
    const auto& record = mac().record();
    return std::find(record.begin(), record.end(), line) != record.end();
  }

  // Kept in the fixture so that the scene outlives loadScene().
  std::shared_ptr<PreferencesWindowController> windowController;
  std::shared_ptr<PreferencesViewController> viewController;
};

TEST_F(PreferencesSceneTest, SceneConnectsTheControllersTheWindowAndTheStack) {
  ASSERT_NO_FATAL_FAILURE(loadScene());
  auto window = windowController->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->delegate(), windowController);
  EXPECT_EQ(window->contentViewController(), viewController);
  EXPECT_EQ(window->backgroundColor(), NSColor::whiteColor());
  // Loading the scene and asking for its window must not show it; that is left to showWindow().
  EXPECT_FALSE(window->isVisible());

  const auto& arranged = viewController->stackView()->arrangedSubviews();
  // Position 5 is indexed below, so six views are the minimum. More are allowed.
  ASSERT_GE(arranged.size(), 6u);
  // Positions count from zero: the wider gaps follow the second, fifth and sixth views.
  for (std::size_t position : {1u, 4u, 5u}) {
    EXPECT_EQ(viewController->stackView()->customSpacingAfterView(arranged[position]), 40.0) << position;
  }

  std::vector<std::pair<id, std::string>> bindings;
  for (const auto& view : arranged) {
    auto control = std::dynamic_pointer_cast<NSControl>(view);
    if (!control) continue;
    // A control gives one pair for each binding it has, so a button with both a bound title and a
    // bound enabled state appears twice.
    for (const auto& name : {NSValueBinding, NSTitleBinding, NSEnabledBinding}) {
      if (auto info = control->infoForBinding(name)) bindings.emplace_back(info->observedObject, info->observedKeyPath);
    }
  }
  // Both objects are converted to id first, so that the expected pairs have the same type as the
  // collected ones.
  id defaults = NSUserDefaultsController::sharedUserDefaultsController();
  id content = viewController;
  // Order does not matter and further bindings are accepted, so controls can be added to the scene
  // without breaking this test.
  EXPECT_THAT(bindings, IsSupersetOf({std::pair{defaults, std::string("values.tabFaviconsDisabled")},
                                      std::pair{defaults, std::string("values.bookmarkFaviconsEnabled")},
                                      std::pair{content, std::string("autostartHelper.shouldLaunchAtLogin")},
                                      std::pair{content, std::string("updater.automaticallyChecksForUpdates")},
                                      std::pair{content, std::string("accessibilityAvailable")},
                                      std::pair{content, std::string("openAccessibilityPreferencesButtonTitle")}}));
  for (const char* action : {"openAccessibilityPreferences:", "checkForUpdates:", "showAboutPanel:", "showContactForm:"}) {
    EXPECT_TRUE(buttonSending(action)) << action;
  }
}

TEST_F(PreferencesSceneTest, ControlsChangeTheSettingsTheyAreBoundTo) {
  ASSERT_NO_FATAL_FAILURE(loadScene());
  auto& defaults = NSUserDefaults::standardUserDefaults();

  // Tab icons are on while "tabFaviconsDisabled" is not set.
  auto tabIcons = buttonBoundTo("values.tabFaviconsDisabled");
  // This checkbox shows the opposite of its key: unset reads as on, and the click that switches it
  // off stores true.
  EXPECT_EQ(tabIcons->state(), NSControlStateValueOn);
  tabIcons->performClick(nullptr);
  EXPECT_TRUE(defaults.boolForKey("tabFaviconsDisabled"));

  auto bookmarkIcons = buttonBoundTo("values.bookmarkFaviconsEnabled");
  EXPECT_EQ(bookmarkIcons->state(), NSControlStateValueOff);
  bookmarkIcons->performClick(nullptr);
  EXPECT_TRUE(defaults.boolForKey("bookmarkFaviconsEnabled"));

  // The click travels through the binding to the helper and on to the login items, so the list
  // itself is checked and not the checkbox.
  buttonBoundTo("autostartHelper.shouldLaunchAtLogin")->performClick(nullptr);
  EXPECT_THAT(mac().service<sim::LoginItems>().paths(), Contains(sim::kApplicationBundlePath));

  buttonBoundTo("updater.automaticallyChecksForUpdates")->performClick(nullptr);
  EXPECT_TRUE(viewController->updater()->automaticallyChecksForUpdates());

  buttonSending("checkForUpdates:")->performClick(nullptr);
  // Exactly one request also shows that switching automatic checks on just before did not send one
  // of its own.
  ASSERT_EQ(mac().service<sim::UpdateServer>().requests().size(), 1u);
  EXPECT_TRUE(mac().service<sim::UpdateServer>().requests()[0].userInitiated);
}

TEST_F(PreferencesSceneTest, AccessibilityButtonFollowsThePermissionAsTheUserComesBack) {
  // Set before loading, so that the bindings first read the state without the permission.
  mac().accessibilityTrusted = false;
  ASSERT_NO_FATAL_FAILURE(loadScene());
  auto button = buttonSending("openAccessibilityPreferences:");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(), "Open Accessibility Preferences");
  EXPECT_TRUE(button->isEnabled());

  auto& applications = mac().service<sim::Applications>();
  // A second process gives the focus somewhere to go, so that the preferences window can lose key
  // status and gain it again.
  auto settings = applications.launchProcess("System Preferences", "com.apple.systempreferences");
  NSApplication::sharedApplication()->activateIgnoringOtherApps(true);
  windowController->showWindow(nullptr);
  EXPECT_EQ(NSApplication::sharedApplication()->activationPolicy(), NSApplicationActivationPolicyRegular);
  button->performClick(nullptr);
  // The opened URL is only looked up in the record. The test itself plays the user's switch to the
  // settings.
  applications.activate(settings->pid);
  EXPECT_TRUE(recordHas("opened URL x-apple.systempreferences:com.apple.preference.security?Privacy_Assistive"));

  // Granted in the system settings; the window becomes key again on the way back.
  mac().accessibilityTrusted = true;
  // The permission has changed but nothing has announced it, so the bound title still shows the
  // earlier state.
  EXPECT_EQ(button->title(), "Open Accessibility Preferences");
  NSApplication::sharedApplication()->activateIgnoringOtherApps(true);
  // Becoming key makes the window controller post its interaction notification. The view
  // controller answers by announcing its states, and the bindings read them again: the title
  // changes and the button goes disabled.
  EXPECT_EQ(button->title(), "Accessibility has been enabled");
  EXPECT_FALSE(button->isEnabled());

  windowController->close();
  EXPECT_EQ(NSApplication::sharedApplication()->activationPolicy(), NSApplicationActivationPolicyAccessory);
}

}  // namespace
