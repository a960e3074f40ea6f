/*
 * Checks PreferencesViewController without loading the scene: the states that controls bind to,
 * the look it gives the stack, and its actions. The states follow simulated services that can
 * change without notice, so bound controls catch up only when the window controller's interaction
 * notification arrives. Listening starts in awakeFromNib(), and makeController() fills the stack
 * outlet before calling it. Tests play the outside world by changing a service, then post the
 * notification where a bound control has to follow.
 */
#include "app/PreferencesViewController.h"

#include <gmock/gmock.h>

#include "app/AutostartHelper.h"
#include "app/PreferencesWindowController.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSCoder.h"
#include "platform/appkit/NSTextField.h"
#include "platform/services/UpdateChecker.h"
#include "platform/sim/ApplicationBundle.h"
#include "platform/sim/LoginItems.h"
#include "platform/sim/services/UpdateServer.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The application's own bundle path, which is the entry expected in the login items when launch at
// login is on.
const std::string kBundle = sim::kApplicationBundlePath;

class PreferencesViewControllerTest : public testing_support::SimulatedMacTest {
 protected:
  PreferencesViewControllerTest() {
    EXPECT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
  }

  // As the interface file makes it, optionally with a stack.
  std::shared_ptr<PreferencesViewController> makeController(const std::shared_ptr<NSStackView>& stack = nullptr) {
    // Follows the order of nib loading: decode, connect the outlet, then awaken. A stack has to
    // hold its views before it is passed in, because the spacing and colours are applied to the
    // views present at that time.
    auto controller = std::make_shared<PreferencesViewController>();
    // Nothing is encoded, so decoding has to succeed without any archived values.
    NSCoder coder;
    EXPECT_TRUE(controller->initWithCoder(coder));
    if (stack) controller->setValueForKey(KeyValue(stack), "stackView");
    controller->awakeFromNib();
    return controller;
  }

  void postInteraction() {
    // Takes the place of the window controller, so that most tests need no window. The poster is
    // null, which the controller has to accept.
    NSNotificationCenter::defaultCenter().postNotificationName(PreferencesWindowController::didInteractNotification(),
                                                               nullptr);
  }

  bool recordHas(const std::string& line) {
    const auto& record = mac().record();
    return std::find(record.begin(), record.end(), line) != record.end();
  }
  // Looks for the phrase anywhere in a line, unlike recordHas(), so a prompt is noticed whatever
  // else its entry says.
  bool accessibilityPrompted() {
    for (const auto& line : mac().record()) {
      if (line.find("accessibility prompt") != std::string::npos) return true;
    }
    return false;
  }
};

// --- Bound states ------------------------------------------------------------------------------

TEST_F(PreferencesViewControllerTest, AccessibilityStateAndButtonTitleFollowTheTrustWithoutPrompting) {
  struct Case {
    bool trusted;
    const char* title;
  };
  auto controller = makeController();
  // One controller goes through granted, missing and granted again. A value remembered from the
  // first read would fail in the second case.
  for (const Case& c : {Case{true, "Accessibility has been enabled"}, Case{false, "Open Accessibility Preferences"},
                        Case{true, "Accessibility has been enabled"}}) {
    SCOPED_TRACE(c.trusted);
    mac().accessibilityTrusted = c.trusted;
    EXPECT_EQ(controller->accessibilityAvailable(), c.trusted);
    // Bindings read by key, so that route has to agree with the accessor.
    EXPECT_EQ(controller->valueForKey("accessibilityAvailable"), KeyValue(c.trusted));
    EXPECT_EQ(controller->openAccessibilityPreferencesButtonTitle(), c.title);
    EXPECT_EQ(controller->valueForKey("openAccessibilityPreferencesButtonTitle"), KeyValue(c.title));
  }
  // Bound controls read these states again at every interaction, so a read that prompted would
  // keep interrupting the user.
  EXPECT_FALSE(accessibilityPrompted());
}

TEST_F(PreferencesViewControllerTest, ButtonTitleDependsOnTheAccessibilityState) {
  EXPECT_THAT(PreferencesViewController::keyPathsForValuesAffectingOpenAccessibilityPreferencesButtonTitle(),
              ElementsAre("accessibilityAvailable"));
  auto controller = makeController();
  // Key-value observing finds the class method above through the key's name. Asking the general
  // way shows that the two are connected, which is what refreshes the title when the permission is
  // announced.
  EXPECT_THAT(controller->keyPathsForValuesAffectingValueForKey("openAccessibilityPreferencesButtonTitle"),
              ElementsAre("accessibilityAvailable"));
  // The dependency runs one way: the title follows the permission, and the permission follows no
  // other key.
  EXPECT_THAT(controller->keyPathsForValuesAffectingValueForKey("accessibilityAvailable"), IsEmpty());
}

TEST_F(PreferencesViewControllerTest, BoundStatesAreReadOnly) {
  mac().accessibilityTrusted = false;
  auto controller = makeController();
  // Writing by key must neither change the state nor hide the real one: without the permission the
  // next read is still false.
  controller->setValueForKey(KeyValue(true), "accessibilityAvailable");
  controller->setValueForKey(KeyValue("x"), "openAccessibilityPreferencesButtonTitle");
  EXPECT_EQ(controller->valueForKey("accessibilityAvailable"), KeyValue(false));
  EXPECT_EQ(controller->valueForKey("openAccessibilityPreferencesButtonTitle"),
            KeyValue("Open Accessibility Preferences"));
}

TEST_F(PreferencesViewControllerTest, LaunchAtLoginAndAutomaticChecksAreReachedByKeyPath) {
  auto controller = makeController();
  EXPECT_EQ(controller->autostartHelper(), AutostartHelper::sharedInstance());
  // Both are the shared objects, so a setting changed through these key paths is the one the rest
  // of the application reads.
  EXPECT_EQ(controller->valueForKey("updater").objectValue(), UpdateChecker::sharedUpdater());

  auto& loginItems = mac().service<sim::LoginItems>();
  EXPECT_EQ(controller->valueForKeyPath("autostartHelper.shouldLaunchAtLogin"), KeyValue(false));
  // The path is walked one key at a time, first to the helper and then to its property, so the
  // write ends in the login items list.
  controller->setValueForKeyPath(KeyValue(true), "autostartHelper.shouldLaunchAtLogin");
  EXPECT_THAT(loginItems.paths(), ElementsAre(kBundle));
  controller->setValueForKeyPath(KeyValue(false), "autostartHelper.shouldLaunchAtLogin");
  EXPECT_THAT(loginItems.paths(), IsEmpty());

  EXPECT_EQ(controller->valueForKeyPath("updater.automaticallyChecksForUpdates"), KeyValue(false));
  controller->setValueForKeyPath(KeyValue(true), "updater.automaticallyChecksForUpdates");
  EXPECT_TRUE(UpdateChecker::sharedUpdater()->automaticallyChecksForUpdates());
}

TEST_F(PreferencesViewControllerTest, EveryInteractionMakesBoundControlsReadTheStatesAgain) {
  mac().accessibilityTrusted = false;
  auto controller = makeController();
  auto accessibilityButton = NSButton::buttonWithTitle("", nullptr, "");
  // A binding takes the value now and reads it again only when the key is announced. The rest of
  // the test depends on that delay.
  accessibilityButton->bind(NSTitleBinding, controller, "openAccessibilityPreferencesButtonTitle");
  auto launchAtLogin = NSButton::checkboxWithTitle("Launch at login", nullptr, "");
  // This path passes through the helper, and a change made in the list itself is not announced by
  // the helper. The controller has to announce its own key for the checkbox to catch up.
  launchAtLogin->bind(NSValueBinding, controller, "autostartHelper.shouldLaunchAtLogin");
  int availabilityAnnouncements = 0;
  auto observation = observeKeyPath(controller, "accessibilityAvailable", [&] { ++availabilityAnnouncements; });
  EXPECT_EQ(accessibilityButton->title(), "Open Accessibility Preferences");

  // The user grants the permission and adds the application in the system settings; nothing
  // is announced until the window is used again.
  mac().accessibilityTrusted = true;
  mac().service<sim::LoginItems>().add(kBundle);
  // Both states have changed underneath, yet the controls keep their earlier values until the
  // notification is posted.
  EXPECT_EQ(accessibilityButton->title(), "Open Accessibility Preferences");
  EXPECT_EQ(launchAtLogin->state(), NSControlStateValueOff);

  postInteraction();
  EXPECT_EQ(accessibilityButton->title(), "Accessibility has been enabled");
  EXPECT_EQ(launchAtLogin->state(), NSControlStateValueOn);
  // The title is refreshed through its dependency, without a second announcement of the
  // permission.
  EXPECT_EQ(availabilityAnnouncements, 1);

  // Any poster counts, and each posting announces once.
  NSNotificationCenter::defaultCenter().postNotificationName(PreferencesWindowController::didInteractNotification(),
                                                             std::make_shared<PreferencesWindowController>());
  EXPECT_EQ(availabilityAnnouncements, 2);
  EXPECT_FALSE(accessibilityPrompted());
}

TEST_F(PreferencesViewControllerTest, NotListeningBeforeItIsAwoken) {
  // Made by hand, because makeController() would awaken the controller at once.
  auto controller = std::make_shared<PreferencesViewController>();
  controller->initWithNibName(std::nullopt, nullptr);
  int announcements = 0;
  // Observes the helper as a whole and not its property: announcing this key makes every path that
  // passes through it read again.
  auto observation = observeKeyPath(controller, "autostartHelper", [&] { ++announcements; });
  postInteraction();
  EXPECT_EQ(announcements, 0);
  controller->awakeFromNib();
  postInteraction();
  // The count is one and not two, so the earlier posting was missed and not saved up for later.
  EXPECT_EQ(announcements, 1);
}

// --- The stack's look --------------------------------------------------------------------------

TEST_F(PreferencesViewControllerTest, GroupsOfTheStackAreSetApartAfterTheSecondFifthAndSixthViews) {
  // The widened positions count from zero, and each names a view that has a wider gap after it.
  struct Case {
    std::size_t views;
    std::vector<std::size_t> widened;
  };
  // The sizes sit around the limits: two views reach only position 1, five reach 4, and six reach
  // 5. Eight show that later views keep the default spacing, and zero that an empty stack is
  // accepted. Short stacks must not be indexed past their end.
  for (const Case& c : {Case{0, {}}, Case{2, {1}}, Case{5, {1, 4}}, Case{6, {1, 4, 5}}, Case{8, {1, 4, 5}}}) {
    SCOPED_TRACE(c.views);
    auto stack = std::make_shared<NSStackView>();
    for (std::size_t i = 0; i < c.views; ++i) stack->addArrangedSubview(std::make_shared<NSView>());
    makeController(stack);
    std::vector<std::size_t> widened;
    for (std::size_t i = 0; i < c.views; ++i) {
      CGFloat spacing = stack->customSpacingAfterView(stack->arrangedSubviews()[i]);
      // This value means that no spacing was set for the view, so what remains are the gaps the
      // controller widened.
      if (spacing != NSStackViewSpacingUseDefault) {
        EXPECT_EQ(spacing, 40.0);
        widened.push_back(i);
      }
    }
    EXPECT_EQ(widened, c.widened);
  }
}

TEST_F(PreferencesViewControllerTest, ArrangedButtonsTakeTheLabelColourOverTheirWholeTitle) {
  auto stack = std::make_shared<NSStackView>();
  auto checkbox = NSButton::checkboxWithTitle("Show icons in Safari's tab bar", nullptr, "");
  auto coloured = NSButton::buttonWithTitle("", nullptr, "");
  NSMutableAttributedString title("Über Tablanternworks");
  // Counted in characters, the white covers "Über" and the link below covers "Tab", so a colour
  // and another attribute are both in place before the controller styles the title.
  title.addAttribute(NSForegroundColorAttributeName, NSColor::whiteColor(), NSMakeRange(0, 4));
  title.addAttribute(NSLinkAttributeName, std::string("https://example.com/"), NSMakeRange(5, 3));
  coloured->setAttributedTitle(title);
  auto label = std::make_shared<NSTextField>();
  label->setStringValue("Needs accessibility");
  // A button inside a plain view is not itself arranged. It checks that the colouring does not go
  // down into nested views.
  auto row = std::make_shared<NSView>();
  auto nested = NSButton::buttonWithTitle("Nested", nullptr, "");
  row->addSubview(nested);
  // A label and a plain view stand between the buttons, so the styling has to pass over views of
  // other kinds and carry on. The element type is spelled out because the four pointers have
  // different types.
  for (const auto& view : std::vector<std::shared_ptr<NSView>>{checkbox, label, coloured, row}) {
    stack->addArrangedSubview(view);
  }

  makeController(stack);

  auto labelColour = NSAttributeValue(NSColor::labelColor());
  // A single run means that the colour covers the whole title without splitting it.
  ASSERT_EQ(checkbox->attributedTitle().runs().size(), 1u);
  EXPECT_EQ(checkbox->attributedTitle().runs()[0].attributes.at(NSForegroundColorAttributeName), labelColour);
  EXPECT_EQ(checkbox->title(), "Show icons in Safari's tab bar");

  // Earlier colours give way; other attributes stay where they were.
  const auto runs = coloured->attributedTitle().runs();
  EXPECT_EQ(coloured->title(), "Über Tablanternworks");
  // The link divides the title into several runs, and the colour has to reach each of them,
  // including the part that was white.
  for (const auto& run : runs) EXPECT_EQ(run.attributes.at(NSForegroundColorAttributeName), labelColour) << run.text;
  NSRange linkRange;
  // Index 6 lies inside the link. Getting the range (5, 3) back shows that colouring neither cut
  // the link short nor replaced the other attributes.
  auto attributes = coloured->attributedTitle().attributesAtIndex(6, &linkRange);
  EXPECT_EQ(attributes.count(NSLinkAttributeName), 1u);
  EXPECT_EQ(linkRange, NSMakeRange(5, 3));

  // An untouched title still has a run, but one without attributes.
  EXPECT_TRUE(nested->attributedTitle().runs().at(0).attributes.empty());
}

TEST_F(PreferencesViewControllerTest, OutletTakesOnlyAStackView) {
  auto controller = makeController();
  auto stack = std::make_shared<NSStackView>();
  controller->setValueForKey(KeyValue(stack), "stackView");
  EXPECT_EQ(controller->valueForKey("stackView").objectValue(), stack);
  // A view of the wrong class empties the outlet; the earlier stack does not stay behind.
  controller->setValueForKey(KeyValue(std::make_shared<NSView>()), "stackView");
  EXPECT_TRUE(controller->valueForKey("stackView").isNil());
}

// --- Actions -----------------------------------------------------------------------------------

TEST_F(PreferencesViewControllerTest, AccessibilityButtonOpensThePrivacySettings) {
  auto controller = makeController();
  // Sent by name, as a button would send it, which also checks that the selector is known to the
  // controller.
  controller->performSelector("openAccessibilityPreferences:", nullptr);
  EXPECT_TRUE(recordHas("opened URL x-apple.systempreferences:com.apple.preference.security?Privacy_Assistive"));
  EXPECT_FALSE(accessibilityPrompted());
}

TEST_F(PreferencesViewControllerTest, CheckForUpdatesIsAUserInitiatedCheck) {
  auto controller = makeController();
  // The click goes through target and action, so this covers the selector's name as well as the
  // check itself.
  auto button = NSButton::buttonWithTitle("Check for Updates", controller, "checkForUpdates:");
  button->performClick(nullptr);
  const auto& requests = mac().service<sim::UpdateServer>().requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].userInitiated);
}

TEST_F(PreferencesViewControllerTest, WithoutAnUpdateCheckerNothingIsChecked) {
  // Switched off before the controller is made, so that it finds no updater from the start.
  mac().service<sim::UpdateServer>().available = false;
  auto controller = makeController();
  EXPECT_TRUE(controller->valueForKey("updater").isNil());
  // A path through a missing object reads as nil and does not fail, so a control bound to it can
  // still be set up.
  EXPECT_TRUE(controller->valueForKeyPath("updater.automaticallyChecksForUpdates").isNil());
  // The action has to tolerate the missing updater: it returns without a request reaching the
  // server.
  controller->checkForUpdates(nullptr);
  EXPECT_THAT(mac().service<sim::UpdateServer>().requests(), IsEmpty());
}

}  // namespace
