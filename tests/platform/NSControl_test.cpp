/*
 * Binds controls to model objects by key path and checks both directions: a change the model
 * announces reaches the control, and a user's click is written to the model. The models expose
 * properties by name, and a field set directly stays unseen by controls until updateProperties()
 * announces it. The remaining tests cover the placing of views in a stack and how subviews keep
 * their order and change superviews.
 */
#include "platform/appkit/NSControl.h"

#include <gmock/gmock.h>

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSStackView.h"

namespace {

using testing::ElementsAre;

class LoginItems : public NSObject {
 public:
  LoginItems() {
    // Getter and setter capture this, so the object has to stay at its address while anything is
    // bound to it. The tests hold it by shared pointer.
    exposeProperty(
        "shouldLaunchAtLogin", [this] { return KeyValue(inList); },
        [this](const KeyValue& value) { inList = value.boolValue(); });
  }
  bool inList = false;
};

class Preferences : public NSObject {
 public:
  Preferences() {
    // Given a getter only, unlike the login item's property: bound controls read this value and
    // have no setter to write it with.
    exposeProperty("accessibilityAvailable", [this] { return KeyValue(trusted); });
    exposeProperty("buttonTitle", [this] {
      return KeyValue(trusted ? "Accessibility has been enabled" : "Open Accessibility Preferences");
    });
    exposeProperty("autostartHelper", [this] { return KeyValue(helper); });
    exposeSelector("openAccessibilityPreferences:", [this](const id& sender) { senders.push_back(sender); });
  }
  // Ties the title to the availability, so that announcing the one also refreshes whoever is bound
  // to the other. updateProperties() relies on this, as it never names "buttonTitle".
  std::set<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override {
    if (key == "buttonTitle") return {"accessibilityAvailable"};
    return {};
  }
  // What the window's re-announcement does: the state is read anew by whoever is bound.
  void updateProperties() {
    willChangeValueForKey("accessibilityAvailable");
    didChangeValueForKey("accessibilityAvailable");
    // Announcing the helper also covers paths that lead through it, such as
    // "autostartHelper.shouldLaunchAtLogin", so the helper need not announce anything itself.
    willChangeValueForKey("autostartHelper");
    didChangeValueForKey("autostartHelper");
  }
  bool trusted = false;
  std::shared_ptr<LoginItems> helper = std::make_shared<LoginItems>();
  // Keeps the senders themselves, so that a test can check who sent the action as well as how
  // often.
  std::vector<id> senders;
};

TEST(NSControlBindings, CheckBoxShowsTheBoundValueAndWritesTheUsersClickBack) {
  auto preferences = std::make_shared<Preferences>();
  auto checkbox = NSButton::checkboxWithTitle("Launch at login", nullptr, "");
  checkbox->bind(NSValueBinding, preferences, "autostartHelper.shouldLaunchAtLogin");
  EXPECT_EQ(checkbox->state(), NSControlStateValueOff);

  checkbox->performClick(nullptr);
  EXPECT_TRUE(preferences->helper->inList);
  EXPECT_EQ(checkbox->state(), NSControlStateValueOn);

  // The list changed behind the control's back: it shows it at the next re-announcement.
  preferences->helper->inList = false;
  EXPECT_EQ(checkbox->state(), NSControlStateValueOn);
  preferences->updateProperties();
  EXPECT_EQ(checkbox->state(), NSControlStateValueOff);

  auto info = checkbox->infoForBinding(NSValueBinding);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->observedObject, preferences);
  EXPECT_EQ(info->observedKeyPath, "autostartHelper.shouldLaunchAtLogin");
}

TEST(NSControlBindings, TitleAndNegatedEnabledFollowADependentKey) {
  auto preferences = std::make_shared<Preferences>();
  auto button = NSButton::buttonWithTitle("", preferences, "openAccessibilityPreferences:");
  button->bind(NSTitleBinding, preferences, "buttonTitle");
  // The transformer turns false into true on its way to the control, so the button is enabled just
  // as long as accessibility is not available.
  button->bind(NSEnabledBinding, preferences, "accessibilityAvailable",
               {{NSValueTransformerNameBindingOption, NSNegateBooleanTransformerName}});
  EXPECT_EQ(button->title(), "Open Accessibility Preferences");
  EXPECT_TRUE(button->isEnabled());
  button->performClick(nullptr);
  ASSERT_EQ(preferences->senders.size(), 1u);
  EXPECT_EQ(preferences->senders[0], button);

  preferences->trusted = true;
  preferences->updateProperties();
  EXPECT_EQ(button->title(), "Accessibility has been enabled");
  EXPECT_FALSE(button->isEnabled());
  button->performClick(nullptr);  // disabled: no action
  EXPECT_EQ(preferences->senders.size(), 1u);
}

TEST(NSControlBindings, NegatedValueBindingInvertsBothWays) {
  auto preferences = std::make_shared<LoginItems>();
  auto checkbox = NSButton::checkboxWithTitle("Show icons in tabs", nullptr, "");
  checkbox->bind(NSValueBinding, preferences, "shouldLaunchAtLogin",
                 {{NSValueTransformerNameBindingOption, NSNegateBooleanTransformerName}});
  // The model's false shows as on. The click turns the box off, and that state is negated again on
  // the way back, so the model ends up with true.
  EXPECT_EQ(checkbox->state(), NSControlStateValueOn);
  checkbox->performClick(nullptr);
  EXPECT_TRUE(preferences->inList);
  EXPECT_EQ(checkbox->state(), NSControlStateValueOff);
}

TEST(NSControlBindings, AControlDroppedBeforeItsModelStopsListening) {
  auto preferences = std::make_shared<Preferences>();
  auto button = NSButton::buttonWithTitle("", nullptr, "");
  button->bind(NSTitleBinding, preferences, "buttonTitle");
  // The binding must not keep the button alive, and its observation has to go with it. Otherwise
  // the announcement below would still reach for the dropped control.
  button.reset();
  preferences->updateProperties();  // nothing left to tell
  SUCCEED();
}

TEST(NSStackView, ColumnPlacesViewsFromTheTopWithCustomSpacingAfterChosenViews) {
  auto stack = std::make_shared<NSStackView>(CGRectMake(0, 0, 300, 200));
  stack->setOrientation(NSUserInterfaceLayoutOrientationVertical);
  stack->setSpacing(10);
  std::vector<std::shared_ptr<NSView>> views;
  for (int i = 0; i < 3; ++i) {
    views.push_back(std::make_shared<NSView>(CGRectMake(0, 0, 100, 20)));
    stack->addArrangedSubview(views.back());
  }
  stack->setCustomSpacing(40, views[0]);
  EXPECT_EQ(stack->customSpacingAfterView(views[0]), 40);
  // A view without spacing of its own reports the marker for the default, not the stack's 10.
  EXPECT_EQ(stack->customSpacingAfterView(views[1]), NSStackViewSpacingUseDefault);
  // The origin is at the bottom of the 200 high stack, so the first view starts at 200 - 20 = 180.
  // The custom gap puts the second at 180 - 40 - 20 = 120, and the usual spacing puts the third at
  // 120 - 10 - 20 = 90.
  EXPECT_EQ(views[0]->frame(), CGRectMake(0, 180, 100, 20));
  EXPECT_EQ(views[1]->frame(), CGRectMake(0, 120, 100, 20));
  EXPECT_EQ(views[2]->frame(), CGRectMake(0, 90, 100, 20));

  // A view that leaves the stack is no longer arranged either.
  views[1]->removeFromSuperview();
  EXPECT_THAT(stack->arrangedSubviews(), ElementsAre(views[0], views[2]));
  stack->setCustomSpacing(40, views[1]);  // not arranged: ignored
  EXPECT_EQ(stack->customSpacingAfterView(views[1]), NSStackViewSpacingUseDefault);
}

TEST(NSView, SubviewsKeepTheirOrderAndMoveBetweenSuperviews) {
  auto first = std::make_shared<NSView>();
  auto second = std::make_shared<NSView>();
  auto a = std::make_shared<NSView>(), b = std::make_shared<NSView>(), c = std::make_shared<NSView>();
  first->addSubview(a);
  first->addSubview(b);
  first->addSubview(c);
  EXPECT_THAT(first->subviews(), ElementsAre(a, b, c));
  // A view has one superview at a time, so adding it here also takes it out of the first, where
  // the others keep their order.
  second->addSubview(b);
  EXPECT_THAT(first->subviews(), ElementsAre(a, c));
  EXPECT_EQ(b->superview(), second);
  a->removeFromSuperview();
  // Removing a view that has no superview any more does nothing.
  a->removeFromSuperview();
  EXPECT_THAT(first->subviews(), ElementsAre(c));
  EXPECT_EQ(a->superview(), nullptr);
}

}  // namespace
