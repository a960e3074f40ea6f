/*
 * Checks when the application offers to move itself, which depends on the folder its bundle runs
 * from, and what accepting does to the disk and to the run. Each test restarts the application
 * from a chosen path with runFrom, calls moveToApplicationsFolderIfNecessary, and then reads the
 * alerts, the recorded moves and the process list. The run loop is passed once after the call,
 * because the end of the run is put off until then.
 */
#include "platform/services/MoveToApplications.h"

#include <gmock/gmock.h>

#include "platform/foundation/PropertyList.h"
#include "platform/sim/services/ApplicationMoves.h"
#include "platform/sim/ApplicationRuns.h"
#include "platform/sim/windowserver/Panels.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Searched for as a substring of the informative text, so the leading line break has to match too.
constexpr const char* kDiskImageLine =
    "\nThis application may not function properly when run from a disk image, and in particular cannot "
    "launch automatically after a reboot.";

class MoveToApplicationsTest : public testing_support::SimulatedMacTest {
 protected:
  // This application, run from the bundle at `path`.
  void runFrom(const std::string& path) {
    quitApplication();
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(
        PropertyList::Dictionary{{"CFBundleName", "Tablanternworks"},
                                 {"CFBundleIdentifier", "com.tablanternworks.Tablanternworks"}},
        NSPropertyListXMLFormat_v1_0);
    // A failed assertion here leaves only this helper, and pid then keeps its earlier value.
    ASSERT_TRUE(mac().disk().writeFileAtomically(path + "/Contents/Info.plist", *bytes));
    pid = mac().processes().launch("Tablanternworks", "com.tablanternworks.Tablanternworks", path, true)->pid;
    // Records the run under the new pid, so that its exit status can be read back once it ends.
    mac().service<sim::ApplicationRuns>().started(pid);
  }
  sim::Panels& panels() { return mac().service<sim::Panels>(); }
  sim::pid_t pid = 0;
};

struct PlaceCase {
  const char* name;
  const char* path;
  bool asks;
  bool fromDiskImage;
};

class MoveToApplicationsPlaceTest : public MoveToApplicationsTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(MoveToApplicationsPlaceTest, AsksOnlyOutsideTheApplicationsFolders) {
  runFrom(GetParam().path);
  // Queued ahead of the call, since the alert is answered within it. Buttons count from one, and
  // without a queued answer the first one, which moves the bundle, would be taken.
  panels().queueAlertAnswer(2);  // "Do Not Move"
  moveToApplicationsFolderIfNecessary();
  // An accepted move ends the process only on the next pass, so the check that it is still running
  // means something only after one.
  runLoop().runPass();
  EXPECT_TRUE(mac().processes().find(pid));
  EXPECT_THAT(mac().service<sim::ApplicationMoves>().moves(), IsEmpty());
  if (!GetParam().asks) {
    EXPECT_THAT(panels().alerts(), IsEmpty());
    return;
  }
  ASSERT_EQ(panels().alerts().size(), 1u);
  const auto& alert = panels().alerts()[0];
  EXPECT_THAT(alert.buttons, ElementsAre("Move to Applications Folder", "Do Not Move"));
  EXPECT_EQ(alert.informativeText.find(kDiskImageLine) != std::string::npos, GetParam().fromDiskImage);
}

INSTANTIATE_TEST_SUITE_P(
    Places, MoveToApplicationsPlaceTest,
    testing::Values(PlaceCase{"Applications", "/Applications/Tablanternworks.app", false, false},
                    PlaceCase{"UserApplications", "/Users/alex/Applications/Tablanternworks.app", false, false},
                    PlaceCase{"Downloads", "/Users/alex/Downloads/Tablanternworks.app", true, false},
                    PlaceCase{"DiskImage", "/Volumes/Tablanternworks/Tablanternworks.app", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveToApplicationsTest, MovingReplacesAnOlderCopyAndEndsTheRunAfterTheCurrentWork) {
  runFrom("/Users/alex/Downloads/Tablanternworks.app");
  // This file exists only in the older copy, so its absence later shows that the bundle was
  // replaced and not merged into.
  ASSERT_TRUE(mac().disk().writeFileAtomically("/Applications/Tablanternworks.app/Contents/old", "old"));
  moveToApplicationsFolderIfNecessary();  // the first button is the default answer
  ASSERT_THAT(mac().service<sim::ApplicationMoves>().moves(), testing::SizeIs(1));
  EXPECT_EQ(mac().service<sim::ApplicationMoves>().moves()[0].to, "/Applications/Tablanternworks.app");
  EXPECT_FALSE(mac().disk().exists("/Users/alex/Downloads/Tablanternworks.app"));
  EXPECT_TRUE(mac().disk().exists("/Applications/Tablanternworks.app/Contents/Info.plist"));
  EXPECT_FALSE(mac().disk().exists("/Applications/Tablanternworks.app/Contents/old"));

  EXPECT_TRUE(mac().processes().find(pid));  // the caller finishes what it was doing
  runLoop().runPass();
  EXPECT_FALSE(mac().processes().find(pid));
  // Moving ends the run as a normal exit.
  EXPECT_EQ(mac().service<sim::ApplicationRuns>().runs().back().exitStatus, 0);
}

}  // namespace
