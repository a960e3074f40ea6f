// The application started as a whole, through its own main function, from the built bundle.

#include <gmock/gmock.h>

#include "app/AppDelegate.h"
#include "app/PreferencesWindowController.h"
#include "host/ApplicationMain.h"
#include "platform/applevents/AEDataModel.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/sim/AppleEventTargets.h"
#include "platform/sim/Applications.h"
#include "platform/sim/services/ApplicationMoves.h"
#include "platform/sim/ApplicationRuns.h"
#include "platform/sim/windowserver/Panels.h"
#include "platform/sim/services/UsageReports.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::IsEmpty;
using testing::SizeIs;

// Each test puts the built bundle on the simulated Mac and starts it through applicationMain. The
// launch call returns while the application may still be running, so the tests go on turning its
// run loop and then read the Mac's services for what it showed, reported and stored.
class ApplicationLaunchTest : public testing_support::SimulatedMacTest {
 protected:
  // Returns what main returned, which is not the run's exit status; that one is kept by
  // sim::ApplicationRuns. A failed install is reported but does not stop the launch.
  int launch(const std::string& path = sim::kApplicationBundlePath) {
    EXPECT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle(), path));
    return sim::launchApplicationBundle(mac(), applicationMain, path);
  }
  std::shared_ptr<AppDelegate> delegate() {
    return std::dynamic_pointer_cast<AppDelegate>(NSApplication::sharedApplication()->delegate());
  }
  // Posts the reopen event to the application's own process, so the application must still be
  // running: thisApplication() is null once it has ended.
  void openAgain() {
    auto pid = mac().processes().thisApplication()->pid;
    mac().service<sim::AppleEventTargets>().post(
        pid, NSAppleEventDescriptor::appleEventWithEventClass(kCoreEventClass, kAEReopenApplication,
                                                              NSAppleEventDescriptor::descriptorWithProcessIdentifier(pid)));
    // One pass lets the posted event reach the delegate before the caller looks at its counts.
    runLoop().runPass();
  }
  sim::UsageReports& reports() { return mac().service<sim::UsageReports>(); }
  sim::Panels& panels() { return mac().service<sim::Panels>(); }
};

TEST_F(ApplicationLaunchTest, MainMakesTheDelegateWhichRunsTheStartUpAndCountsTheLaunchOpen) {
  EXPECT_EQ(launch(), 0);
  auto appDelegate = delegate();
  ASSERT_TRUE(appDelegate);
  EXPECT_EQ(appDelegate->numberOfOpens(), 1);  // the launch's own open event
  EXPECT_THAT(reports().delivered("AppDelegate.launch"), SizeIs(1));
  EXPECT_THAT(reports().delivered("AppDelegate.showPreferencesWindow"), IsEmpty());
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("numberOfLaunches"), 1);
  EXPECT_THAT(panels().alerts(), IsEmpty());

  openAgain();
  EXPECT_EQ(appDelegate->numberOfOpens(), 2);
  EXPECT_THAT(reports().delivered("AppDelegate.showPreferencesWindow"), SizeIs(1));

  // 1800 seconds of run loop time have to bring exactly two of these reports, so a change to their
  // interval shows up here.
  runLoop().runFor(1800);
  EXPECT_THAT(reports().delivered("AppDelegate.stillRunning"), SizeIs(2));
}

TEST_F(ApplicationLaunchTest, OpeningAgainBringsUpMainsPreferencesWindowCentredAndKey) {
  auto finder = mac().service<sim::Applications>().launchProcess("Finder", "com.apple.finder");
  launch();
  // Finder goes in front after the launch, so that the isActive check below tests the reopen event
  // and not the launch.
  mac().service<sim::Applications>().activate(finder->pid);
  auto controller = std::dynamic_pointer_cast<PreferencesWindowController>(delegate()->preferencesWindowController());
  ASSERT_TRUE(controller);
  auto window = controller->window();
  ASSERT_TRUE(window);
  EXPECT_FALSE(window->isVisible());

  openAgain();
  // openAgain has already run one pass; this one gives work put off to a later turn the chance to
  // run before the checks.
  runLoop().runPass();
  EXPECT_TRUE(NSApplication::sharedApplication()->isActive());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  const CGSize size = window->frame().size;
  // Centred across the 1440 by 900 screen, with two thirds of the free height below the window, as
  // y counts up from the bottom. A 600 by 300 window would stand at x = 420 and y = 400, leaving
  // 200 points above it.
  EXPECT_EQ(window->frame(), CGRectMake((1440 - size.width) / 2, (900 - size.height) * 2 / 3, size.width, size.height));
  EXPECT_THAT(reports().delivered("AppDelegate.showPreferencesWindow"), SizeIs(1));
}

TEST_F(ApplicationLaunchTest, OnMojaveTheApplicationEndsItselfAfterTheAlertAndTheHostGoesOn) {
  // The version has to be set before the launch, since the start-up is what reacts to it.
  mac().osVersion = {10, 14, 0, "18A391"};
  EXPECT_EQ(launch(), 0);
  EXPECT_EQ(mac().processes().thisApplication(), nullptr);
  const auto& runs = mac().service<sim::ApplicationRuns>().runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].exitStatus, 0);
  ASSERT_THAT(panels().alerts(), SizeIs(1));
  EXPECT_EQ(panels().alerts()[0].informativeText, "Tablanternworks will now quit.");
  // The start-up wrote none of its keys (the engine's objects, torn down with the process, may
  // still have flushed their own).
  const auto stored = mac().disk().readFile("/Users/alex/Library/Preferences/com.tablanternworks.Tablanternworks.plist");
  // Having no file at all passes too. One that is there must parse to a dictionary before its keys
  // can be looked up.
  if (stored) {
    const auto domain = NSPropertyListSerialization::propertyListWithData(*stored);
    ASSERT_TRUE(domain && domain->dictionary());
    for (const char* key : {"NSApplicationCrashOnExceptions", "numberOfLaunches"}) {
      EXPECT_FALSE(domain->dictionary()->contains(key)) << key;
    }
  }
  EXPECT_THAT(reports().events(), IsEmpty());
}

TEST_F(ApplicationLaunchTest, MainReturnsZeroEvenWhenTheRunEndedWithAnotherStatus) {
  ASSERT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
  // launch() cannot serve here: it installs and starts in one step, with no moment between them to
  // spoil the storyboard.
  ASSERT_TRUE(mac().disk().writeFileAtomically(
      std::string(sim::kApplicationBundlePath) + "/Contents/Resources/Main.storyboard", "not an interface file"));
  EXPECT_EQ(sim::launchApplicationBundle(mac(), applicationMain), 0);
  const auto& runs = mac().service<sim::ApplicationRuns>().runs();
  ASSERT_EQ(runs.size(), 1u);
  // The failed start is recorded as status 1 for the run, while main itself has returned 0 above.
  EXPECT_EQ(runs[0].exitStatus, 1);
}

TEST_F(ApplicationLaunchTest, RunFromADiskImageItOffersTheMoveAndRelaunchedFromApplicationsItDoesNot) {
  const std::string diskImage = "/Volumes/Tablanternworks/Tablanternworks.app";
  EXPECT_EQ(launch(diskImage), 0);
  ASSERT_THAT(panels().alerts(), SizeIs(1));
  EXPECT_THAT(panels().alerts()[0].informativeText,
              testing::HasSubstr("\nThis application may not function properly when run from a disk image"));
  // The start-up still finished before this run ended.
  EXPECT_THAT(reports().delivered("AppDelegate.launch"), SizeIs(1));
  // The launch returned before the application had ended; this pass lets the run finish, after
  // which its exit status can be read.
  runLoop().runPass();
  EXPECT_EQ(mac().processes().thisApplication(), nullptr);
  EXPECT_EQ(mac().service<sim::ApplicationRuns>().runs().back().exitStatus, 0);
  ASSERT_THAT(mac().service<sim::ApplicationMoves>().moves(), SizeIs(1));

  // Started without a new install, from the destination the move recorded, so this works only if
  // the move really put a bundle there.
  EXPECT_EQ(sim::launchApplicationBundle(mac(), applicationMain, mac().service<sim::ApplicationMoves>().moves()[0].to), 0);
  // Alerts add up over both runs, so a count still at 1 means the second run showed none. The
  // defaults outlast a run as well, which makes the launch count 2.
  EXPECT_THAT(panels().alerts(), SizeIs(1));
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("numberOfLaunches"), 2);
}

}  // namespace
