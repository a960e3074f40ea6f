/*
 * Checks AutostartHelper against a simulated login items list: what it reads, what it writes, and
 * what it leaves alone when the list fails. Tests change the list directly through loginItems(),
 * as the user would, and go through helper() for the application's side. Expectations then compare
 * the helper's answer with the real contents of the list, so an answer that was merely remembered
 * would show up as wrong.
 */
#include "app/AutostartHelper.h"

#include <gmock/gmock.h>

#include "platform/foundation/NSKeyValueCoding.h"
#include "platform/sim/LoginItems.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* kApplication = "/Applications/Tablanternworks.app";
constexpr const char* kMail = "/Applications/Mail.app";
constexpr const char* kMusic = "/Applications/Music.app";

class AutostartHelperTest : public testing_support::SimulatedMacTest {
 protected:
  AutostartHelperTest() {
    for (const char* bundle : {kApplication, kMail, kMusic}) mac().disk().createDirectories(bundle);
  }
  sim::LoginItems& loginItems() { return mac().service<sim::LoginItems>(); }
  // The reference is good only while the shared instance lives. A relaunch ends that, so fetch it
  // again instead of keeping it.
  AutostartHelper& helper() { return *AutostartHelper::sharedInstance(); }
};

TEST_F(AutostartHelperTest, ReadFollowsTheListAsTheUserChangesIt) {
  EXPECT_FALSE(helper().shouldLaunchAtLogin());
  const auto entry = loginItems().add(kApplication);
  EXPECT_TRUE(helper().shouldLaunchAtLogin());
  // Key-value coding has to give the same answer, because that is the route a bound checkbox
  // takes.
  EXPECT_EQ(helper().valueForKey("shouldLaunchAtLogin"), KeyValue(true));
  loginItems().remove(entry);
  EXPECT_FALSE(helper().shouldLaunchAtLogin());
}

TEST_F(AutostartHelperTest, WritingTrueInsertsBeforeEveryEntryAndOnlyOnce) {
  loginItems().add(kMail);
  loginItems().add(kMusic);
  helper().setShouldLaunchAtLogin(true);
  // The second write finds the entry already there. Inserting blindly would put kApplication in
  // the list twice.
  helper().setShouldLaunchAtLogin(true);
  EXPECT_THAT(loginItems().paths(), ElementsAre(kApplication, kMail, kMusic));
}

TEST_F(AutostartHelperTest, WritingTrueLeavesAnEntryWhereItIs) {
  loginItems().add(kMail);
  loginItems().add(kApplication);
  // An existing entry satisfies the write even in second place, so it is not moved to the front.
  helper().setValueForKey(true, "shouldLaunchAtLogin");
  EXPECT_THAT(loginItems().paths(), ElementsAre(kMail, kApplication));
}

TEST_F(AutostartHelperTest, WritingFalseRemovesOnlyTheFirstOfTwoEntries) {
  loginItems().add(kApplication);
  loginItems().add(kMail);
  loginItems().add(kApplication);
  // One write removes one entry: application, mail, application becomes mail, application, and the
  // entry left over keeps the setting true.
  helper().setShouldLaunchAtLogin(false);
  EXPECT_THAT(loginItems().paths(), ElementsAre(kMail, kApplication));
  EXPECT_TRUE(helper().shouldLaunchAtLogin());
}

TEST_F(AutostartHelperTest, WritingFalseWithoutAnEntryChangesNothing) {
  loginItems().add(kMail);
  // The seed is compared as well as the paths, so that a change ending in the same entries would
  // be noticed too.
  const auto seed = loginItems().seed();
  helper().setValueForKey(false, "shouldLaunchAtLogin");
  EXPECT_THAT(loginItems().paths(), ElementsAre(kMail));
  EXPECT_EQ(loginItems().seed(), seed);
}

TEST_F(AutostartHelperTest, AnEntryLeftBehindByAMoveIsNotOursAndStays) {
  // The application was in the Downloads folder when launch at login was turned on.
  loginItems().add("/Users/alex/Downloads/Tablanternworks.app");
  // The whole path has to match. The same bundle name in another folder does not count, so turning
  // the setting on adds a second entry in front.
  EXPECT_FALSE(helper().shouldLaunchAtLogin());
  helper().setShouldLaunchAtLogin(true);
  EXPECT_THAT(loginItems().paths(), ElementsAre(kApplication, "/Users/alex/Downloads/Tablanternworks.app"));
  EXPECT_TRUE(helper().shouldLaunchAtLogin());
}

TEST_F(AutostartHelperTest, EntriesThatNeedAVolumeOrTheUserArePassedOverWithoutEitherHappening) {
  // Both entries carry the right path, but finding that out would mean mounting a volume or asking
  // the user. They count as no match.
  loginItems().add(kApplication, /*volumeMounted=*/false);
  loginItems().add(kApplication, true, /*needsUserInteraction=*/true);
  EXPECT_FALSE(helper().shouldLaunchAtLogin());
  EXPECT_EQ(loginItems().volumesMounted(), 0);
  EXPECT_EQ(loginItems().userPrompts(), 0);
  helper().setShouldLaunchAtLogin(true);
  // Neither of the two counted as present, so the write added a third entry, and the mounted one
  // at the front is that new entry.
  EXPECT_EQ(loginItems().items().size(), 3u);
  EXPECT_TRUE(loginItems().items().front().volumeMounted);
  EXPECT_TRUE(helper().shouldLaunchAtLogin());
}

// One way for the list to fail. The name becomes the ending of the test's name, such as
// NoSnapshot.
struct ListFailure {
  const char* name;
  bool listUnavailable;
  bool snapshotFails;
};

class AutostartHelperFailureTest : public AutostartHelperTest, public testing::WithParamInterface<ListFailure> {};

TEST_P(AutostartHelperFailureTest, AListThatCannotBeReadReadsFalseAndIsNotWritten) {
  loginItems().add(kApplication);
  loginItems().add(kMail);
  loginItems().listUnavailable = GetParam().listUnavailable;
  loginItems().snapshotFails = GetParam().snapshotFails;
  // The application is in the list, so false comes from the failure and not from a missing entry.
  EXPECT_FALSE(helper().shouldLaunchAtLogin());
  helper().setShouldLaunchAtLogin(false);
  helper().setShouldLaunchAtLogin(true);
  EXPECT_THAT(loginItems().paths(), ElementsAre(kApplication, kMail));
}

INSTANTIATE_TEST_SUITE_P(Failures, AutostartHelperFailureTest,
                         testing::Values(ListFailure{"ListUnavailable", true, false},
                                         ListFailure{"NoSnapshot", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutostartHelperTest, AFailedChangeLeavesTheListAndTheNextReadShowsIt) {
  loginItems().changesFail = true;
  helper().setShouldLaunchAtLogin(true);
  EXPECT_THAT(loginItems().items(), IsEmpty());
  EXPECT_FALSE(helper().shouldLaunchAtLogin());
}

TEST_F(AutostartHelperTest, BindingsHearWritesThroughTheProperty) {
  int heard = 0;
  auto observation = observeKeyPath(AutostartHelper::sharedInstance(), "shouldLaunchAtLogin", [&] { ++heard; });
  helper().setShouldLaunchAtLogin(true);
  helper().setValueForKey(false, "shouldLaunchAtLogin");
  // One write uses the setter and the other goes by key. Two calls mean that each route announces
  // exactly once.
  EXPECT_EQ(heard, 2);
  EXPECT_THAT(loginItems().items(), IsEmpty());
}

TEST_F(AutostartHelperTest, OneInstancePerRunOfTheApplication) {
  auto first = AutostartHelper::sharedInstance();
  EXPECT_EQ(AutostartHelper::sharedInstance(), first);
  // The weak pointer watches the instance without keeping it alive, and the test's own reference
  // is dropped before the relaunch. Expiry then shows that nothing else still holds the old
  // instance.
  std::weak_ptr<AutostartHelper> weak = first;
  first.reset();
  relaunchApplication();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(AutostartHelper::sharedInstance());
}

}  // namespace
