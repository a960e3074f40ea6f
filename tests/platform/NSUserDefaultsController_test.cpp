#include "platform/appkit/NSUserDefaultsController.h"

#include <gtest/gtest.h>

#include "platform/appkit/NSButton.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/support/SimulatedMac.h"

namespace {

class NSUserDefaultsControllerTest : public testing_support::SimulatedMacTest {
 protected:
  NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
  std::shared_ptr<NSUserDefaultsController> controller() {
    return NSUserDefaultsController::sharedUserDefaultsController();
  }
};

TEST_F(NSUserDefaultsControllerTest, CheckBoxFollowsADefaultAndWritesTheUsersChoice) {
  // "Show icons in tabs" is the negation of the stored key.
  auto showTabIcons = NSButton::checkboxWithTitle("Show icons in tabs", nullptr, "");
  showTabIcons->bind(NSValueBinding, controller(), "values.tabFaviconsDisabled",
                     {{NSValueTransformerNameBindingOption, NSNegateBooleanTransformerName}});
  auto showBookmarkIcons = NSButton::checkboxWithTitle("Show icons in Favorites", nullptr, "");
  showBookmarkIcons->bind(NSValueBinding, controller(), "values.bookmarkFaviconsEnabled");
  // Absent keys read as false.
  EXPECT_EQ(showTabIcons->state(), NSControlStateValueOn);
  EXPECT_EQ(showBookmarkIcons->state(), NSControlStateValueOff);

  defaults().setBool(true, "tabFaviconsDisabled");
  EXPECT_EQ(showTabIcons->state(), NSControlStateValueOff);
  defaults().setObject(PropertyList(1), "bookmarkFaviconsEnabled");  // a number counts too
  EXPECT_EQ(showBookmarkIcons->state(), NSControlStateValueOn);
  defaults().removeObjectForKey("bookmarkFaviconsEnabled");
  EXPECT_EQ(showBookmarkIcons->state(), NSControlStateValueOff);

  showTabIcons->performClick(nullptr);
  auto stored = defaults().objectForKey("tabFaviconsDisabled");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->boolean(), false);
  showBookmarkIcons->performClick(nullptr);
  EXPECT_TRUE(defaults().boolForKey("bookmarkFaviconsEnabled"));
}

TEST_F(NSUserDefaultsControllerTest, ValuesReadAndWriteDefaultsByKey) {
  auto values = controller()->values();
  defaults().setInteger(2, "logVerbosity");
  EXPECT_EQ(controller()->valueForKeyPath("values.logVerbosity"), KeyValue(2));
  values->setValueForKey("text", "note");
  EXPECT_EQ(defaults().stringForKey("note"), "text");
  values->setValueForKey(KeyValue(), "note");
  EXPECT_FALSE(defaults().objectForKey("note"));
}

}  // namespace
