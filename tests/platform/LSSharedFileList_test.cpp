/*
 * Exercises the login items list through its C interface while the simulated LoginItems service
 * holds the real state. The tests open a list, take a snapshot to get item references, then
 * insert, remove or resolve with those, and compare the outcome with the service's paths and
 * counters. Switches on the service make opening, snapshots or changes fail.
 */
#include "platform/loginitems/LSSharedFileList.h"

#include <gmock/gmock.h>

#include "platform/foundation/NSURL.h"
#include "platform/sim/LoginItems.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;

constexpr const char* kMail = "/Applications/Mail.app";
constexpr const char* kMusic = "/Applications/Music.app";
constexpr const char* kNotes = "/Applications/Notes.app";

class LSSharedFileListTest : public testing_support::SimulatedMacTest {
 protected:
  // The bundles are made on disk because an entry resolves only if its file exists. They are
  // folders, which is why the resolved URLs end in a slash.
  LSSharedFileListTest() {
    for (const char* bundle : {kMail, kMusic, kNotes}) mac().disk().createDirectories(bundle);
  }
  sim::LoginItems& items() { return mac().service<sim::LoginItems>(); }
  LSSharedFileListRef open() {
    return LSSharedFileListCreate(kCFAllocatorDefault, kLSSharedFileListSessionLoginItems, nullptr);
  }
  // A snapshot that can't be taken reads as an empty vector here, so callers that use front() need
  // at least one item in the list and a snapshot that succeeds.
  std::vector<LSSharedFileListItemRef> snapshot(const LSSharedFileListRef& list) {
    auto taken = LSSharedFileListCopySnapshot(list, nullptr);
    return taken ? *taken : std::vector<LSSharedFileListItemRef>{};
  }
  static constexpr LSSharedFileListResolutionFlags kQuiet =
      kLSSharedFileListNoUserInteraction | kLSSharedFileListDoNotMountVolumes;
};

TEST_F(LSSharedFileListTest, OnlyTheLoginItemsListOpensAndOnlyWhileAvailable) {
  EXPECT_TRUE(open());
  EXPECT_FALSE(LSSharedFileListCreate(kCFAllocatorDefault, "com.apple.LSSharedFileList.RecentDocuments", nullptr));
  // Availability counts when a list is opened, so the same call that worked above now gives null.
  items().listUnavailable = true;
  EXPECT_FALSE(open());
}

TEST_F(LSSharedFileListTest, SnapshotsListTheItemsInOrderAndResolveToFolderURLs) {
  items().add(kMail);
  items().add(kMusic);
  auto list = open();
  UInt32 seed = 0;
  auto taken = LSSharedFileListCopySnapshot(list, &seed);
  ASSERT_TRUE(taken);
  EXPECT_EQ(seed, items().seed());
  ASSERT_EQ(taken->size(), 2u);
  EXPECT_EQ(LSSharedFileListItemCopyResolvedURL((*taken)[0], kQuiet, nullptr)->absoluteString(),
            "file:///Applications/Mail.app/");
  EXPECT_EQ(LSSharedFileListItemCopyResolvedURL((*taken)[1], kQuiet, nullptr)->absoluteString(),
            "file:///Applications/Music.app/");

  // The list was opened while all was well; a snapshot of it can still fail later.
  items().snapshotFails = true;
  EXPECT_FALSE(LSSharedFileListCopySnapshot(list, &seed));
}

TEST_F(LSSharedFileListTest, InsertionGoesWhereItIsAsked) {
  items().add(kMail);
  auto list = open();
  auto url = [](const char* path) { return *NSURL::fileURLWithPath(path, true); };
  ASSERT_TRUE(LSSharedFileListInsertItemURL(list, kLSSharedFileListItemBeforeFirst, nullptr, nullptr, url(kMusic),
                                            nullptr, nullptr));
  ASSERT_TRUE(LSSharedFileListInsertItemURL(list, kLSSharedFileListItemLast, nullptr, nullptr, url(kNotes),
                                            nullptr, nullptr));
  // Taken after both insertions, so the first item is Music and no longer Mail.
  auto first = snapshot(list).front();
  ASSERT_TRUE(LSSharedFileListInsertItemURL(list, first, nullptr, nullptr, url(kNotes), nullptr, nullptr));
  // From Mail alone, Music goes in front and Notes at the end: Music, Mail, Notes. Notes then goes
  // in right after Music. The same path may stand in the list twice.
  EXPECT_THAT(items().paths(), ElementsAre(kMusic, kNotes, kMail, kNotes));

  // After an item that has gone in the meantime: nothing is inserted.
  LSSharedFileListItemRemove(list, first);
  EXPECT_FALSE(LSSharedFileListInsertItemURL(list, first, nullptr, nullptr, url(kMusic), nullptr, nullptr));
  EXPECT_THAT(items().paths(), ElementsAre(kNotes, kMail, kNotes));
}

TEST_F(LSSharedFileListTest, RemovalReportsWhatHappenedAndFailedChangesLeaveTheList) {
  items().add(kMail);
  auto list = open();
  auto item = snapshot(list).front();
  items().changesFail = true;
  // A refused removal returns an error code, while a refused insertion returns null. Neither
  // touches the list.
  EXPECT_EQ(LSSharedFileListItemRemove(list, item), ioErr);
  EXPECT_FALSE(LSSharedFileListInsertItemURL(list, kLSSharedFileListItemLast, nullptr, nullptr,
                                             *NSURL::fileURLWithPath(kMusic, true), nullptr, nullptr));
  EXPECT_THAT(items().paths(), ElementsAre(kMail));
  items().changesFail = false;
  EXPECT_EQ(LSSharedFileListItemRemove(list, item), noErr);
  // The reference is still held, but its item has gone, which is reported as not found and not as
  // success.
  EXPECT_EQ(LSSharedFileListItemRemove(list, item), fnfErr);
  EXPECT_TRUE(items().items().empty());
}

// A volume state, the flags to resolve with and the expected outcome. The name becomes part of the
// test's name, so it has to be unique and made of letters and digits. The counts are totals for
// the one resolution a test makes.
struct ResolutionCase {
  const char* name;
  bool volumeMounted;
  bool needsUserInteraction;
  LSSharedFileListResolutionFlags flags;
  bool resolves;
  int mounts;
  int prompts;
};

class LSSharedFileListResolutionTest : public LSSharedFileListTest,
                                       public testing::WithParamInterface<ResolutionCase> {};

TEST_P(LSSharedFileListResolutionTest, FlagsDecideWhetherAVolumeIsMountedOrTheUserAsked) {
  const auto& param = GetParam();
  items().add(kMail, param.volumeMounted, param.needsUserInteraction);
  auto item = snapshot(open()).front();
  // The counters matter as much as the result: forbidding something must stop the attempt itself
  // and not only make the call fail.
  EXPECT_EQ(LSSharedFileListItemCopyResolvedURL(item, param.flags, nullptr) != nullptr, param.resolves);
  EXPECT_EQ(items().volumesMounted(), param.mounts);
  EXPECT_EQ(items().userPrompts(), param.prompts);
}

// The two flags work apart from each other. With only user interaction forbidden, an unmounted
// volume is mounted once and the entry resolves without a prompt; with only mounting forbidden, an
// entry that needs the user prompts once and resolves.
INSTANTIATE_TEST_SUITE_P(
    Flags, LSSharedFileListResolutionTest,
    testing::Values(ResolutionCase{"PlainEntry", true, false, kLSSharedFileListNoUserInteraction |
                                                                   kLSSharedFileListDoNotMountVolumes, true, 0, 0},
                    ResolutionCase{"UnmountedKeptUnmounted", false, false, kLSSharedFileListDoNotMountVolumes, false, 0, 0},
                    ResolutionCase{"UnmountedMayMount", false, false, kLSSharedFileListNoUserInteraction, true, 1, 0},
                    ResolutionCase{"AskingForbidden", true, true, kLSSharedFileListNoUserInteraction, false, 0, 0},
                    ResolutionCase{"AskingAllowed", true, true, kLSSharedFileListDoNotMountVolumes, true, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LSSharedFileListTest, AnEntryWhoseFileIsGoneDoesNotResolve) {
  // Listed without being created on disk, unlike the bundles of the fixture.
  items().add("/Users/alex/Downloads/Gone.app");
  EXPECT_EQ(LSSharedFileListItemCopyResolvedURL(snapshot(open()).front(), kQuiet, nullptr), nullptr);
}

}  // namespace
