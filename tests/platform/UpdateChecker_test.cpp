/*
 * Runs the update checker against a simulated server that records each request it gets. The
 * fixture first puts the application's property list on the simulated disk, and the shared updater
 * is then created on first use. From there a check is started either by the user or by the
 * server's schedule, and the tests read the recorded feed address, parameters and origin.
 */
#include "platform/services/UpdateChecker.h"

#include <gmock/gmock.h>

#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sim/services/UpdateServer.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::IsEmpty;

// Answers with one fixed parameter and records who asked and with which flag.
class FeedDelegate : public UpdateCheckerDelegate {
 public:
  std::vector<UpdateFeedParameter> feedParametersForUpdater(const UpdateChecker& updater,
                                                            bool sendingSystemProfile) override {
    asked = &updater;
    systemProfile = sendingSystemProfile;
    return {{{"key", "answer"}, {"value", "42"}}};
  }
  const UpdateChecker* asked = nullptr;
  // Starts as true, so the test can see that the updater really passed false.
  bool systemProfile = true;
};

class UpdateCheckerTest : public testing_support::SimulatedMacTest {
 protected:
  // Writes the bundle before a test asks for the updater, because the feed address that requests
  // carry comes from this property list.
  UpdateCheckerTest() {
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(
        PropertyList::Dictionary{{"CFBundleIdentifier", "com.tablanternworks.Tablanternworks"},
                                 {"UpdateCheckerFeedURL", "https://example.com/appcast.xml"}},
        NSPropertyListXMLFormat_v1_0);
    mac().disk().writeFileAtomically("/Applications/Tablanternworks.app/Contents/Info.plist", *bytes);
  }
  sim::UpdateServer& server() { return mac().service<sim::UpdateServer>(); }
};

TEST_F(UpdateCheckerTest, OneSharedUpdaterPerRunOrNoneWhenUnavailable) {
  auto updater = UpdateChecker::sharedUpdater();
  ASSERT_TRUE(updater);
  EXPECT_EQ(UpdateChecker::sharedUpdater(), updater);
  // Availability counts only when the updater is first requested in a run, so this change shows no
  // effect until the relaunch.
  server().available = false;
  EXPECT_EQ(UpdateChecker::sharedUpdater(), updater);  // decided once per run
  relaunchApplication();
  EXPECT_EQ(UpdateChecker::sharedUpdater(), nullptr);
  // False means that there is no updater to run the check. With an updater the call returns true,
  // even when automatic checks are off and no request is sent.
  EXPECT_FALSE(server().runScheduledCheck());
}

TEST_F(UpdateCheckerTest, AUserCheckAsksTheDelegateForFeedParametersWithoutSystemProfile) {
  auto updater = UpdateChecker::sharedUpdater();
  auto delegate = std::make_shared<FeedDelegate>();
  updater->setDelegate(delegate);
  updater->performSelector("checkForUpdates:");
  ASSERT_EQ(server().requests().size(), 1u);
  const auto& request = server().requests()[0];
  EXPECT_TRUE(request.userInitiated);
  EXPECT_EQ(request.feedURL, "https://example.com/appcast.xml");
  EXPECT_EQ(request.parameters, (std::vector<UpdateFeedParameter>{{{"key", "answer"}, {"value", "42"}}}));
  EXPECT_EQ(delegate->asked, updater.get());
  EXPECT_FALSE(delegate->systemProfile);

  // The delegate is not kept alive by the updater.
  delegate.reset();
  EXPECT_EQ(updater->delegate(), nullptr);
  updater->checkForUpdates(nullptr);
  EXPECT_THAT(server().requests()[1].parameters, IsEmpty());
}

TEST_F(UpdateCheckerTest, AutomaticChecksAreASettingOfTheirOwnThatGatesTheSchedule) {
  auto updater = UpdateChecker::sharedUpdater();
  // Automatic checks are off until they are turned on.
  EXPECT_FALSE(updater->automaticallyChecksForUpdates());
  EXPECT_TRUE(server().runScheduledCheck());
  EXPECT_THAT(server().requests(), IsEmpty());

  int heard = 0;
  auto observation = observeKeyPath(updater, "automaticallyChecksForUpdates", [&] { ++heard; });
  // Setting the value by key notifies observers just as the setter does, so this change and the
  // setter call further down make two notifications.
  updater->setValueForKey(true, "automaticallyChecksForUpdates");
  EXPECT_EQ(updater->valueForKey("automaticallyChecksForUpdates"), KeyValue(true));
  EXPECT_TRUE(server().runScheduledCheck());
  ASSERT_EQ(server().requests().size(), 1u);
  EXPECT_FALSE(server().requests()[0].userInitiated);

  updater->setAutomaticallyChecksForUpdates(false);
  EXPECT_EQ(heard, 2);
  // Kept across runs.
  updater->setAutomaticallyChecksForUpdates(true);
  // Ends the observation while the run that its updater belongs to is still going.
  observation.reset();
  relaunchApplication();
  EXPECT_TRUE(UpdateChecker::sharedUpdater()->automaticallyChecksForUpdates());
}

}  // namespace
