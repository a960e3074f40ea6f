/*
 * Runs the delegate's start-up on a simulated Mac and checks what it leaves behind: stored
 * defaults, alerts, usage events, update requests and the preferences window. Start-up reads its
 * surroundings as it runs, so a test sets the system version, defaults, queued alert answers and
 * "Main" document first, then calls startUp(). Results are read back from the simulated services,
 * which outlive a relaunch, so counts carry on across startAgain(). Time stands still until a test
 * drives the run loop, which timers and queued blocks also wait for.
 */
#include "app/AppDelegate.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>

#include "platform/appkit/NSAlert.h"
#include "platform/appkit/NSWindowController.h"
#include "platform/applevents/AEDataModel.h"
#include "platform/applevents/NSAppleEventManager.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/sim/Applications.h"
#include "platform/sim/LoginItems.h"
#include "platform/sim/windowserver/Panels.h"
#include "platform/sim/services/UpdateServer.h"
#include "platform/sim/services/UsageReports.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Looked for on disk to show that a start which quits at once has stored no settings.
constexpr const char* kDefaultsFile = "/Users/alex/Library/Preferences/com.tablanternworks.Tablanternworks.plist";
constexpr const char* kNewsletterURL = "https://tablanternworks.com/newsletter";

// "Main" with a preferences scene made of platform classes only.
constexpr const char* kMainWithPreferences = R"({
  "application": {"objects": []},
  "scenes": [{"identifier": "preferences", "controller": {"class": "NSWindowController", "id": "controller",
    "window": {"class": "NSWindow", "id": "window", "frame": [10, 20, 480, 300], "styleMask": 1, "title": "Preferences"}}}]
})";

class AppDelegateTest : public testing_support::SimulatedMacTest {
 protected:
  AppDelegateTest() {
    // EXPECT is used because gtest's fatal assertions cannot be used in a constructor.
    EXPECT_TRUE(sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()));
  }

  // Replaces the "Main" document of the installed bundle. Call it before the delegate is made, as
  // the preferences window controller comes from this document.
  void useMain(const char* document) {
    ASSERT_TRUE(mac().disk().writeFileAtomically(
        std::string(sim::kApplicationBundlePath) + "/Contents/Resources/Main.storyboard", document));
  }

  // The delegate as "Main" makes it, then the start-up sequence.
  std::shared_ptr<AppDelegate> startUp() {
    // The fixture holds the delegate for the rest of the test, and a later start replaces it, so
    // `delegate` refers to the latest run.
    delegate = std::make_shared<AppDelegate>();
    NSApplication::sharedApplication()->setDelegate(delegate);
    delegate->applicationWillFinishLaunching(NSNotification{NSApplicationWillFinishLaunchingNotification});
    return delegate;
  }

  // A later start of the application on the same Mac.
  std::shared_ptr<AppDelegate> startAgain() {
    // The relaunch has to come first, so that the new delegate is made inside the new run. Stored
    // defaults survive it, which is how launch counts add up.
    relaunchApplication();
    return startUp();
  }

  // Addresses the event to the application's own process and dispatches it directly, so the
  // handler has run when this returns. It needs a running application: after a quit
  // thisApplication() is null.
  void deliverOpenEvent(AEEventID eventID) {
    auto pid = mac().processes().thisApplication()->pid;
    NSAppleEventManager::sharedAppleEventManager().dispatchRawAppleEvent(NSAppleEventDescriptor::appleEventWithEventClass(
        kCoreEventClass, eventID, NSAppleEventDescriptor::descriptorWithProcessIdentifier(pid)));
  }

  NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
  sim::UsageReports& reports() { return mac().service<sim::UsageReports>(); }
  sim::Panels& panels() { return mac().service<sim::Panels>(); }
  // Counts events that reached the service. Those the client dropped appear in reports().events()
  // but not here.
  std::size_t delivered(const std::string& name) { return reports().delivered(name).size(); }

  std::shared_ptr<AppDelegate> delegate;
};

// --- The version check ---------------------------------------------------------------------------

struct VersionCase {
  sim::OSVersion version;
  // True when start-up must show the alert and end the process.
  bool quits;
};

// gtest finds this by argument lookup and uses it to name the failing case by its version, not by
// raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) {
  *os << c.version.major << "." << c.version.minor << "." << c.version.patch;
}

class AppDelegateVersionTest : public AppDelegateTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(AppDelegateVersionTest, SystemsThatShowIconsThemselvesGetTheAlertAndNothingElse) {
  mac().osVersion = GetParam().version;
  // Remembered now because the process is gone after a quit, while the exit line in the record
  // still carries its number.
  const auto pid = mac().processes().thisApplication()->pid;
  startUp();
  const auto& alerts = panels().alerts();
  // On systems that still need the application, start-up must run through to its launch event with
  // no alert on the way.
  if (!GetParam().quits) {
    EXPECT_TRUE(mac().processes().thisApplication());
    EXPECT_THAT(alerts, IsEmpty());
    EXPECT_EQ(delivered("AppDelegate.launch"), 1u);
    return;
  }
  EXPECT_EQ(mac().processes().thisApplication(), nullptr);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].style, NSAlertStyleCritical);
  EXPECT_EQ(alerts[0].messageText,
            "On macOS Mojave and later, Safari supports displaying Favicons out of the box — no need to use "
            "Tablanternworks :-)");
  EXPECT_EQ(alerts[0].informativeText, "Tablanternworks will now quit.");
  EXPECT_THAT(alerts[0].buttons, ElementsAre("OK"));
  // Being the last line, it also shows that nothing further was recorded after the exit.
  EXPECT_EQ(mac().record().back(), "Tablanternworks [" + std::to_string(pid) + "] exited with status 0");
  // No defaults file means the version check comes before the launch count, first launch date and
  // crash setting are stored.
  EXPECT_FALSE(mac().disk().exists(kDefaultsFile));
  EXPECT_THAT(reports().starts(), IsEmpty());
  // This list includes dropped events, so an empty one means that none was even handed to the
  // client.
  EXPECT_THAT(reports().events(), IsEmpty());
}

// The limit lies between 10.13.6 and 10.14.0. 10.9.5 catches a comparison as text, where "9" sorts
// after "14", and 11.0.0 catches one that looks at the minor number alone, since 0 is below 14.
INSTANTIATE_TEST_SUITE_P(Versions, AppDelegateVersionTest,
                         testing::Values(VersionCase{{10, 13, 6, "17G65"}, false},
                                         VersionCase{{10, 9, 5, "13F1112"}, false},
                                         VersionCase{{10, 14, 0, "18A391"}, true},
                                         VersionCase{{10, 15, 7, "19H2"}, true},
                                         VersionCase{{11, 0, 0, "20A2411"}, true},
                                         VersionCase{{11, 2, 0, "20D64"}, true}));

// --- Reporting, bookkeeping and the launch event -------------------------------------------------

TEST_F(AppDelegateTest, FirstStartWritesItsBookkeepingStartsReportingAndSendsTheLaunchEvent) {
  // Taken before start-up and later compared for exact equality, which works because the simulated
  // clock does not move while start-up runs.
  const NSDate started = NSDate::date();
  startUp();
  EXPECT_TRUE(defaults().boolForKey("NSApplicationCrashOnExceptions"));
  EXPECT_EQ(defaults().objectForKey("firstLaunchDate"), PropertyList(started));
  EXPECT_EQ(defaults().integerForKey("numberOfLaunches"), 1);
  // Asks for the object and not the boolean: an absent key and a stored false both read as false,
  // and here the key must not have been written.
  EXPECT_FALSE(defaults().objectForKey("newsletterDialogDismissed"));
  EXPECT_THAT(panels().alerts(), IsEmpty());

  ASSERT_EQ(reports().starts().size(), 1u);
  EXPECT_TRUE(reports().starts()[0].services.crashReporting);
  EXPECT_TRUE(reports().starts()[0].services.usageEvents);
  EXPECT_FALSE(reports().starts()[0].applicationKey.empty());

  auto launches = reports().delivered("AppDelegate.launch");
  ASSERT_EQ(launches.size(), 1u);
  // Switches travel as the texts "true" and "false", the count as a number. The tab setting is
  // stored in the negative, so with no "tabFaviconsDisabled" present the event says "true".
  EXPECT_EQ(launches[0].attributes, (UsageEventAttributes{
                                        {"shouldLaunchAtLogin", "false"},
                                        {"tabFaviconsEnabled", "true"},
                                        {"bookmarkFaviconsEnabled", "false"},
                                        {"automaticallyChecksForUpdates", "false"},
                                        {"numberOfLaunches", std::int64_t{1}},
                                        {"newsletterDialogDismissed", "false"},
                                    }));
}

TEST_F(AppDelegateTest, LaunchEventReportsTheSettingsAsTheyAreAtTheEndOfStartUp) {
  defaults().setBool(true, "tabFaviconsDisabled");
  defaults().setBool(true, "bookmarkFaviconsEnabled");
  defaults().setBool(true, "newsletterDialogDismissed");
  // Start-up counts itself before it sends the event, so 41 stored here is reported as 42.
  defaults().setInteger(41, "numberOfLaunches");
  UpdateChecker::sharedUpdater()->setAutomaticallyChecksForUpdates(true);
  mac().service<sim::LoginItems>().add(sim::kApplicationBundlePath);
  startUp();
  auto launches = reports().delivered("AppDelegate.launch");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].attributes, (UsageEventAttributes{
                                        {"shouldLaunchAtLogin", "true"},
                                        {"tabFaviconsEnabled", "false"},
                                        {"bookmarkFaviconsEnabled", "true"},
                                        {"automaticallyChecksForUpdates", "true"},
                                        {"numberOfLaunches", std::int64_t{42}},
                                        {"newsletterDialogDismissed", "true"},
                                    }));
}

TEST_F(AppDelegateTest, LaterStartsCountUpAndKeepTheFirstLaunchDate) {
  startUp();
  const auto firstDate = defaults().objectForKey("firstLaunchDate");
  // Moves the clock on by an hour, so a date written afresh by the second start would differ from
  // the first one.
  runLoop().runFor(3600);
  startAgain();
  EXPECT_EQ(defaults().objectForKey("firstLaunchDate"), firstDate);
  EXPECT_EQ(defaults().integerForKey("numberOfLaunches"), 2);
}

// Adding one to the largest NSInteger would be signed overflow, which is undefined in C++, so the
// count has to stop there.
TEST_F(AppDelegateTest, LaunchCountStaysAtTheTopInsteadOfWrapping) {
  defaults().setInteger(std::numeric_limits<NSInteger>::max(), "numberOfLaunches");
  startUp();
  EXPECT_EQ(defaults().integerForKey("numberOfLaunches"), std::numeric_limits<NSInteger>::max());
}

TEST_F(AppDelegateTest, DisabledReportingKeepsTheClientOffButStillWritesCrashOnExceptions) {
  // Set before start-up, which is when the decision to start the reporting client is made.
  defaults().setBool(true, "reportingDisabled");
  startUp();
  EXPECT_TRUE(defaults().boolForKey("NSApplicationCrashOnExceptions"));
  EXPECT_THAT(reports().starts(), IsEmpty());
  // The events are still handed over; the client drops them.
  ASSERT_FALSE(reports().events().empty());
  EXPECT_EQ(reports().events()[0].name, "AppDelegate.launch");
  EXPECT_FALSE(reports().events()[0].delivered);
  delegate->showPreferencesWindow();
  // The launch event and this one are both in the list, yet neither was delivered, so the setting
  // holds beyond start-up as well.
  EXPECT_EQ(reports().events().size(), 2u);
  EXPECT_EQ(delivered("AppDelegate.showPreferencesWindow"), 0u);
}

// --- The update checker --------------------------------------------------------------------------

TEST_F(AppDelegateTest, UpdateFeedCarriesTheReportingSettingAsItIsAtEachCheck) {
  startUp();
  auto updater = UpdateChecker::sharedUpdater();
  ASSERT_TRUE(updater);
  // The updater gets its feed parameters from its delegate, so this link is what the two requests
  // below depend on.
  EXPECT_EQ(updater->delegate(), delegate);

  updater->checkForUpdates(nullptr);
  // Changed between two checks of the same run: the second request must say "true" without a
  // restart, so the value cannot have been fixed at start-up.
  defaults().setBool(true, "reportingDisabled");
  updater->checkForUpdates(nullptr);
  const auto& requests = mac().service<sim::UpdateServer>().requests();
  ASSERT_EQ(requests.size(), 2u);
  using Parameters = std::vector<std::map<std::string, std::string>>;
  EXPECT_EQ(requests[0].parameters, (Parameters{{{"key", "reportingDisabled"}, {"value", "false"}}}));
  EXPECT_EQ(requests[1].parameters, (Parameters{{{"key", "reportingDisabled"}, {"value", "true"}}}));
}

TEST_F(AppDelegateTest, WithoutAnUpdateCheckerTheRestOfStartUpStillRuns) {
  // Must be set before start-up, which is where the delegate looks for the updater.
  mac().service<sim::UpdateServer>().available = false;
  startUp();
  auto launches = reports().delivered("AppDelegate.launch");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(std::get<std::string>(launches[0].attributes->at("automaticallyChecksForUpdates")), "false");
  // The timer is set up at the end of start-up, so a valid one shows that the missing updater
  // stopped nothing after it.
  ASSERT_TRUE(delegate->stillRunningTimer());
  EXPECT_TRUE(delegate->stillRunningTimer()->isValid());
}

// --- The newsletter prompt -----------------------------------------------------------------------

struct NewsletterCase {
  const char* name;
  // The stored count before this start. Start-up adds one before it decides, so 2 stands for the
  // third start.
  NSInteger launchesBefore;
  std::optional<double> firstLaunchAge;  // seconds before now; nothing: a text instead of a date
  bool dismissed;
  bool shows;
};

void PrintTo(const NewsletterCase& c, std::ostream* os) { *os << c.name; }

class AppDelegateNewsletterTest : public AppDelegateTest, public testing::WithParamInterface<NewsletterCase> {};

TEST_P(AppDelegateNewsletterTest, ShowsOnlyFromTheThirdStartAWeekAfterTheFirst) {
  const auto& param = GetParam();
  defaults().setInteger(param.launchesBefore, "numberOfLaunches");
  if (param.dismissed) defaults().setBool(true, "newsletterDialogDismissed");
  // Either a date the given number of seconds before the simulated present, or a plain text to
  // stand for a value of the wrong kind.
  const PropertyList firstLaunch =
      param.firstLaunchAge
          ? PropertyList(NSDate::dateWithTimeIntervalSinceReferenceDate(NSDate::date().timeIntervalSinceReferenceDate() -
                                                                        *param.firstLaunchAge))
          : PropertyList("last spring");
  defaults().setObject(firstLaunch, "firstLaunchDate");
  startUp();

  EXPECT_EQ(panels().alerts().size(), param.shows ? 1u : 0u);
  // Showing the prompt is enough to mark it dismissed; no answer is queued in this test.
  EXPECT_EQ(defaults().boolForKey("newsletterDialogDismissed"), param.shows || param.dismissed);
  // A value of another kind is neither replaced nor used.
  EXPECT_EQ(defaults().objectForKey("firstLaunchDate"), firstLaunch);
}

// A week is 7 × 86400 = 604800 seconds, and the limit is inclusive: 604799 shows nothing, 604800
// shows the prompt. "SecondStart" is old enough but reaches a count of just 2. The case names
// become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Conditions, AppDelegateNewsletterTest,
    testing::Values(NewsletterCase{"SecondStart", 1, 30 * 86400.0, false, false},
                    NewsletterCase{"ThirdStartOneSecondEarly", 2, 604799.0, false, false},
                    NewsletterCase{"ThirdStartAfterExactlyAWeek", 2, 604800.0, false, true},
                    NewsletterCase{"ManyStartsLater", 70, 400 * 86400.0, false, true},
                    NewsletterCase{"AlreadyDismissed", 70, 400 * 86400.0, true, false},
                    NewsletterCase{"FirstLaunchDateIsNoDate", 70, std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateTest, FirstAndSecondStartsNeverShowTheNewsletterPrompt) {
  startUp();
  // Thirty days is well past the week, so on the second start it is the count alone that holds the
  // prompt back. The third start then shows it.
  runLoop().runFor(30 * 86400.0);
  startAgain();
  EXPECT_THAT(panels().alerts(), IsEmpty());
  startAgain();
  EXPECT_EQ(panels().alerts().size(), 1u);
}

struct NewsletterAnswer {
  // Counted from 1 in the order of the alert's buttons: 1 is "Get Newsletter", 2 is "No, Thanks".
  int button;
  bool opensPage;
};

void PrintTo(const NewsletterAnswer& c, std::ostream* os) { *os << "button " << c.button; }

class AppDelegateNewsletterAnswerTest : public AppDelegateTest,
                                        public testing::WithParamInterface<NewsletterAnswer> {};

TEST_P(AppDelegateNewsletterAnswerTest, EitherAnswerDismissesForGoodAndOnlyGetNewsletterOpensThePage) {
  // The count becomes 6 and the first launch lies at the reference date, so both conditions for
  // the prompt are met.
  defaults().setInteger(5, "numberOfLaunches");
  defaults().setObject(NSDate::dateWithTimeIntervalSinceReferenceDate(0), "firstLaunchDate");
  // Queued ahead of start-up, because the prompt is shown and answered while startUp() runs.
  panels().queueAlertAnswer(GetParam().button);
  startUp();

  ASSERT_EQ(panels().alerts().size(), 1u);
  const auto& alert = panels().alerts()[0];
  EXPECT_EQ(alert.style, NSAlertStyleWarning);
  EXPECT_EQ(alert.messageText, "Want to get notified of future projects like this?");
  EXPECT_EQ(alert.informativeText,
            "Hi, Ferlan here, the developer of Tablanternworks.\n\nIf you like this tool, would you like to get "
            "notified when there's news about Tablanternworks, or when I create another tool to make your life "
            "better?\nYou would receive very infrequent emails (less than once a month) about what I have been up "
            "to.\n\nNo obligations, of course, and this dialog will never show up again.");
  // size() counts bytes, so a typographic apostrophe in place of the plain one would raise the
  // number by two.
  EXPECT_EQ(alert.informativeText.size(), 368u);
  EXPECT_THAT(alert.buttons, ElementsAre("Get Newsletter", "No, Thanks"));
  EXPECT_TRUE(defaults().boolForKey("newsletterDialogDismissed"));
  const auto& record = mac().record();
  EXPECT_EQ(std::count(record.begin(), record.end(), std::string("opened URL ") + kNewsletterURL),
            GetParam().opensPage ? 1 : 0);
  auto launches = reports().delivered("AppDelegate.launch");
  ASSERT_EQ(launches.size(), 1u);
  // The launch event goes out after the prompt has been answered, so it already reports the
  // dismissal made in the same start.
  EXPECT_EQ(std::get<std::string>(launches[0].attributes->at("newsletterDialogDismissed")), "true");

  // The list of alerts carries over from the first run, so a size that stays at 1 means the second
  // start showed none.
  startAgain();
  EXPECT_EQ(panels().alerts().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AppDelegateNewsletterAnswerTest,
                         testing::Values(NewsletterAnswer{1, true}, NewsletterAnswer{2, false}));

// --- Open events and the preferences window ------------------------------------------------------

TEST_F(AppDelegateTest, EveryOpenAfterTheFirstShowsAndCentresThePreferencesWindow) {
  useMain(kMainWithPreferences);
  auto finder = mac().service<sim::Applications>().launchProcess("Finder", "com.apple.finder");
  // Puts another application in front, so the later checks of isActive() tell whether the delegate
  // itself activated this one.
  mac().service<sim::Applications>().activate(finder->pid);
  startUp();
  auto controller = delegate->preferencesWindowController();
  ASSERT_TRUE(controller);
  EXPECT_FALSE(controller->window()->isVisible());

  // The first open event belongs to the launch and is merely counted. The run loop pass after it
  // gives any queued work the chance to show the window before the checks.
  deliverOpenEvent(kAEOpenApplication);  // the launch's own
  runLoop().runPass();
  EXPECT_EQ(delegate->numberOfOpens(), 1);
  EXPECT_FALSE(controller->window()->isVisible());
  EXPECT_EQ(delivered("AppDelegate.showPreferencesWindow"), 0u);
  EXPECT_FALSE(NSApplication::sharedApplication()->isActive());

  // Centred on the one 1440 × 900 screen, a third of the free height above the middle.
  const CGSize size = controller->window()->frame().size;
  // The origin is at the bottom left. A 480 × 300 frame would land at x = 960 / 2 = 480 and y =
  // 600 × 2 / 3 = 400, which is 100 above the exact middle at 300.
  const CGRect centred = CGRectMake((1440 - size.width) / 2, (900 - size.height) * 2 / 3, size.width, size.height);
  int shown = 0;
  // An open event between two reopen events shows that after the first one both kinds are treated
  // alike.
  for (AEEventID event : {kAEReopenApplication, kAEOpenApplication, kAEReopenApplication}) {
    SCOPED_TRACE(shown);
    // Moved away and hidden in each round, so visibility and position must come from this event
    // and not from the round before.
    controller->window()->setFrameOrigin({5, 5});
    controller->window()->orderOut(nullptr);
    // Reporting, activation and showing happen during the dispatch, so they are checked before the
    // run loop turns. Centring is queued and needs the pass further down.
    deliverOpenEvent(event);
    const auto showEvents = reports().delivered("AppDelegate.showPreferencesWindow");
    ASSERT_EQ(showEvents.size(), static_cast<std::size_t>(++shown));
    EXPECT_EQ(showEvents.back().attributes, std::nullopt);
    EXPECT_TRUE(NSApplication::sharedApplication()->isActive());
    EXPECT_TRUE(controller->window()->isVisible());
    runLoop().runPass();  // the queued block centres
    EXPECT_TRUE(controller->window()->isKeyWindow());
    EXPECT_EQ(controller->window()->frame(), centred);
  }
  // One open for the launch plus the three in the loop.
  EXPECT_EQ(delegate->numberOfOpens(), 4);
}

TEST_F(AppDelegateTest, WithoutAPreferencesSceneShowingStillReportsAndActivates) {
  startUp();
  EXPECT_EQ(delegate->preferencesWindowController(), nullptr);
  delegate->showPreferencesWindow();
  // Lets work queued by the call run while there is no window controller, which must do no harm.
  runLoop().runPass();
  EXPECT_EQ(delivered("AppDelegate.showPreferencesWindow"), 1u);
  EXPECT_TRUE(NSApplication::sharedApplication()->isActive());
  EXPECT_THAT(NSApplication::sharedApplication()->keyWindow(), nullptr);
}

TEST_F(AppDelegateTest, APreferencesSceneWhoseControllerIsNoWindowControllerCountsAsMissing) {
  useMain(R"({"application": {"objects": []},
    "scenes": [{"identifier": "preferences", "controller": {"class": "NSViewController", "id": "c",
      "view": {"class": "NSView", "id": "v", "frame": [0, 0, 10, 10]}}}]})");
  // Asked of a new delegate that has not been through start-up, so the answer comes from the
  // document alone. The scene has the right identifier, but its controller has the wrong class.
  EXPECT_EQ(std::make_shared<AppDelegate>()->preferencesWindowController(), nullptr);
}

// --- Usage events over time, selectors -----------------------------------------------------------

TEST_F(AppDelegateTest, StillRunningEventRepeatsEvery900SecondsFromTheEndOfStartUp) {
  startUp();
  ASSERT_TRUE(delegate->stillRunningTimer());
  EXPECT_EQ(delegate->stillRunningTimer()->timeInterval(), 900);
  // runUntil takes a point in time, not a duration. The event is still absent at 899.9 and has
  // been sent at 900; running on to 2701 takes in the firings at 1800 and 2700, which makes three.
  runLoop().runUntil(899.9);
  EXPECT_EQ(delivered("AppDelegate.stillRunning"), 0u);
  runLoop().runUntil(900);
  EXPECT_EQ(delivered("AppDelegate.stillRunning"), 1u);
  runLoop().runUntil(3 * 900 + 1);
  auto events = reports().delivered("AppDelegate.stillRunning");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].attributes, std::nullopt);
}

TEST_F(AppDelegateTest, PlatformVisibleSelectorsReachTheirOperations) {
  startUp();
  for (const char* selector : {"applicationWillFinishLaunching:", "stillRunning", "subscribeToNewsletter:",
                               "handleOpenWithEvent:replyEvent:", "applicationDidFinishLaunching:",
                               "applicationWillTerminate:", "init", "feedParametersForUpdater:sendingSystemProfile:"}) {
    // Confirms just that the names are known. The two calls below, whose effects can be observed,
    // show that a selector also reaches its method.
    EXPECT_TRUE(delegate->respondsToSelector(selector)) << selector;
  }
  delegate->performSelector("subscribeToNewsletter:");
  EXPECT_EQ(mac().record().back(), std::string("opened URL ") + kNewsletterURL);
  delegate->performSelector("stillRunning");
  // The run loop has not turned in this test, so the one event comes from the call above and not
  // from the timer.
  EXPECT_EQ(delivered("AppDelegate.stillRunning"), 1u);
}

}  // namespace
