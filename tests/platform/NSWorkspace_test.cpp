/*
 * Drives the workspace, running-application and screen classes against a simulated Mac: a test
 * changes the machine through the simulator's services and reads the result back through the
 * AppKit-style calls. Launch and quit notices arrive only when the run loop runs, so a test has to
 * call runReady() before it can expect any. Activation and the frontmost application, by contrast,
 * can be read as soon as the call returns. The fixture's observers append to a vector that the
 * tests then compare in order of arrival.
 */
#include "platform/appkit/NSWorkspace.h"

#include <gtest/gtest.h>

#include "platform/appkit/NSScreen.h"
#include "platform/foundation/NSURL.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "tests/support/SimulatedMac.h"

namespace {

class NSWorkspaceTest : public testing_support::SimulatedMacTest {
 protected:
  sim::Applications& applications() { return mac().service<sim::Applications>(); }

  // One notification as it looked on arrival. Whether the process was listed is sampled inside the
  // callback, since the list may have changed by the time a test inspects the notice.
  struct Notice {
    std::string name;
    std::optional<std::string> bundleIdentifier;
    bool listedAtThatTime;
  };
  // Registers one observer per notification name with the workspace of the current run, so it has
  // to be called again after a relaunch.
  void observe() {
    for (const auto& name : {NSWorkspaceDidLaunchApplicationNotification,
                             NSWorkspaceDidTerminateApplicationNotification}) {
      tokens.push_back(NSWorkspace::sharedWorkspace().notificationCenter().addObserverForName(
          name, nullptr, [this](const NSNotification& n) {
            // The cast is unchecked and relies on both notifications carrying a running
            // application as their userInfo.
            auto app = std::static_pointer_cast<NSRunningApplication>(n.userInfo);
            bool listed = false;
            // Matching by process identifier avoids depending on the list handing out the same
            // object as the notice.
            for (const auto& r : NSWorkspace::sharedWorkspace().runningApplications())
              listed = listed || r->processIdentifier() == app->processIdentifier();
            notices.push_back({n.name, app->bundleIdentifier(), listed});
          }));
    }
  }

  std::vector<Notice> notices;
  std::vector<id> tokens;
};

TEST_F(NSWorkspaceTest, LaunchAndQuitAreAnnouncedAfterTheRunningListChanged) {
  observe();
  mac().service<sim::Browsers>().install(sim::kSafariBundleIdentifier, "11.1.2");
  auto safari = applications().launch(sim::kSafariBundleIdentifier);
  auto helper = applications().launchProcess("helper");
  EXPECT_TRUE(notices.empty()) << "not inside the launch";
  // This pass comes before the quit because the observer looks at the list at delivery time:
  // Safari must still be running for its launch notice to find it listed.
  runLoop().runReady();
  applications().quit(safari->pid);
  runLoop().runReady();

  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0].name, NSWorkspaceDidLaunchApplicationNotification);
  EXPECT_EQ(notices[0].bundleIdentifier, "com.apple.Safari");
  EXPECT_TRUE(notices[0].listedAtThatTime);
  EXPECT_EQ(notices[1].bundleIdentifier, std::nullopt) << "a process without identifier";
  EXPECT_EQ(notices[2].name, NSWorkspaceDidTerminateApplicationNotification);
  // A quit process has left the list before its notice arrives, just as a launched one has joined
  // it before its own.
  EXPECT_FALSE(notices[2].listedAtThatTime);
}

TEST_F(NSWorkspaceTest, NoticesReachOnlyTheRunThatListens) {
  observe();
  relaunchApplication();  // the first run's workspace ends with it
  applications().launchProcess("helper", "com.example.helper");
  runLoop().runReady();
  EXPECT_TRUE(notices.empty());

  // Drops the registrations of the ended run before making new ones. The single notice expected
  // below shows that the old observers add no duplicate.
  tokens.clear();
  observe();
  applications().launchProcess("second", "com.example.second");
  runLoop().runReady();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].bundleIdentifier, "com.example.second");
}

TEST_F(NSWorkspaceTest, FrontmostAndActiveAreSeparateFacts) {
  auto& workspace = NSWorkspace::sharedWorkspace();
  // Nothing is in front at first, although the application under test is already running.
  EXPECT_EQ(workspace.frontmostApplication(), nullptr);

  auto finder = applications().launchProcess("Finder", "com.apple.finder");
  auto tool = applications().launchProcess("tool");
  std::vector<std::pair<std::optional<sim::pid_t>, std::optional<sim::pid_t>>> changes;
  auto listening = applications().listenToActivation(
      [&changes](auto from, auto to) { changes.emplace_back(from, to); });
  // Moves an application to the front without activating it, so isActive() stays false and the
  // listener hears nothing.
  applications().setFrontmost(finder->pid);
  auto front = workspace.frontmostApplication();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->bundleIdentifier(), "com.apple.finder");
  EXPECT_FALSE(front->isActive());

  EXPECT_TRUE(front->activateWithOptions(NSApplicationActivateIgnoringOtherApps));
  EXPECT_TRUE(front->isActive());
  auto current = NSRunningApplication::currentApplication();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->bundleIdentifier(), "com.tablanternworks.Tablanternworks");
  // Activation also brings the application to the front, so the frontmost process changes from the
  // Finder to this one.
  current->activateWithOptions(NSApplicationActivateIgnoringOtherApps);
  EXPECT_FALSE(front->isActive()) << "activating one deactivates the previous";
  EXPECT_TRUE(current->isActive());
  EXPECT_EQ(workspace.frontmostApplication()->processIdentifier(), current->processIdentifier());

  applications().setFrontmost(tool->pid);
  // The tool was launched without a bundle identifier, so its identifier and URL are absent, not
  // empty.
  EXPECT_EQ(workspace.frontmostApplication()->bundleIdentifier(), std::nullopt);
  EXPECT_EQ(workspace.frontmostApplication()->bundleURL(), nullptr);

  // Quitting the active application leaves none active.
  applications().activate(tool->pid);
  applications().quit(tool->pid);
  EXPECT_EQ(applications().active(), std::nullopt);
  const sim::pid_t self = current->processIdentifier();
  // Three activations and one quit give four changes, each starting where the previous one ended.
  // Neither setFrontmost() call shows up: after the second, the step to the tool still starts from
  // this application and is reported once.
  EXPECT_EQ(changes, (std::vector<std::pair<std::optional<sim::pid_t>, std::optional<sim::pid_t>>>{
                         {std::nullopt, finder->pid},
                         {finder->pid, self},
                         {self, tool->pid},
                         {tool->pid, std::nullopt}}));

  // The object obtained earlier outlives its process: it reports the termination, keeps its name
  // and refuses activation by returning false.
  applications().quit(finder->pid);
  EXPECT_TRUE(front->isTerminated());
  EXPECT_EQ(front->localizedName(), "Finder") << "still readable";
  EXPECT_FALSE(front->activateWithOptions(NSApplicationActivateIgnoringOtherApps));
}

TEST_F(NSWorkspaceTest, InstalledApplicationsByBundleIdentifier) {
  auto& browsers = mac().service<sim::Browsers>();
  browsers.install(sim::kSafariBundleIdentifier, "11.1.2");
  browsers.install(sim::kSafariTechnologyPreviewBundleIdentifier, "11.2");
  auto& workspace = NSWorkspace::sharedWorkspace();

  auto url = workspace.URLForApplicationWithBundleIdentifier("com.apple.SafariTechnologyPreview");
  ASSERT_TRUE(url);
  // Spaces are percent-escaped, and the trailing slash marks the bundle as a folder.
  EXPECT_EQ(url->absoluteString(), "file:///Applications/Safari%20Technology%20Preview.app/");
  EXPECT_EQ(workspace.URLForApplicationWithBundleIdentifier("com.example.none"), nullptr);

  // Being installed is not enough to be listed; the identifier matches nothing until Safari is
  // launched.
  EXPECT_TRUE(
      NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.Safari").empty());
  auto& safari = browsers.launch(sim::kSafariBundleIdentifier);
  auto running = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.Safari");
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0]->processIdentifier(), safari.pid());
  EXPECT_EQ(running[0]->bundleURL()->absoluteString(), "file:///Applications/Safari.app/");
  EXPECT_EQ(running[0]->localizedName(), "Safari");
  // Safari and the application under test.
  EXPECT_EQ(workspace.runningApplications().size(), 2u);
}

TEST_F(NSWorkspaceTest, OpenedURLsAreRecorded) {
  auto url = NSURL::URLWithString(
      "x-apple.systempreferences:com.apple.preference.security?Privacy_Assistive");
  ASSERT_TRUE(url);
  EXPECT_TRUE(NSWorkspace::sharedWorkspace().openURL(*url));
  // Compares the whole record, so nothing in the set-up may have written an entry before the URL
  // was opened.
  EXPECT_EQ(
      mac().record(),
      (std::vector<std::string>{
          "opened URL x-apple.systempreferences:com.apple.preference.security?Privacy_Assistive"}));
}

TEST_F(NSWorkspaceTest, ScreensAreReadAtEveryCall) {
  auto screens = NSScreen::screens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0]->frame(), CGRectMake(0, 0, 1440, 900));
  // The negative origin puts the second screen to the left of the first, covering x from -1440 to
  // 0.
  mac().screens = {CGRectMake(0, 0, 1920, 1080), CGRectMake(-1440, 100, 1440, 900)};
  screens = NSScreen::screens();
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[1]->frame(), CGRectMake(-1440, 100, 1440, 900));
  // A Mac without screens is a valid state and gives an empty list.
  mac().screens.clear();
  EXPECT_TRUE(NSScreen::screens().empty());
}

}  // namespace
