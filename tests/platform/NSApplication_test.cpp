/*
 * Checks an application object against the simulated Mac around it: which application is active,
 * where an action without target ends up, how a process ends and what launching a bundle sets up.
 * Some tests use the process the fixture already runs, others install a bundle and launch it.
 * Results are read from both sides, the application's own state and delegates on one, the Mac's
 * processes, windows and run records on the other.
 */
#include "platform/appkit/NSApplication.h"

#include <gmock/gmock.h>

#include "platform/appkit/NSApplicationMain.h"
#include "platform/appkit/InterfaceClasses.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSViewController.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/sim/ApplicationRuns.h"
#include "platform/sim/Applications.h"
#include "platform/sim/windowserver/Panels.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/support/ApplicationBundle.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class NSApplicationTest : public testing_support::SimulatedMacTest {
 protected:
  sim::Applications& applications() { return mac().service<sim::Applications>(); }

  // The built bundle, with a "Main" of platform classes only: the application's own classes
  // are registered by its main function, which this layer's tests do not link.
  bool installBuiltBundle() {
    // The interface is written after the install, so that it replaces one that came with the
    // bundle. The && stops at the first failure, so true means that both steps worked.
    return sim::installApplicationBundle(mac(), testing_support::builtApplicationBundle()) &&
           mac().disk().writeFileAtomically(std::string(sim::kApplicationBundlePath) +
                                                "/Contents/Resources/Main.storyboard",
                                            R"({"application": {"objects": []}, "scenes": []})");
  }
};

// Keeps both kinds of notice in one list, so that a test can check their order and not just their
// number.
class KeyLog : public NSObject, public NSWindowDelegate {
 public:
  void windowDidBecomeKey(const NSNotification&) override { log.push_back("became key"); }
  void windowDidResignKey(const NSNotification&) override { log.push_back("resigned key"); }
  std::vector<std::string> log;
};

TEST_F(NSApplicationTest, ActivatingAnotherApplicationMakesTheKeyWindowResignUntilThisOneIsBack) {
  auto finder = applications().launchProcess("Finder", "com.apple.finder");
  // Puts the other application in front explicitly, so that this one starts inactive and the
  // activation below is a real change.
  applications().activate(finder->pid);
  auto application = NSApplication::sharedApplication();
  EXPECT_FALSE(application->isActive());

  application->activateIgnoringOtherApps(true);
  EXPECT_TRUE(application->isActive());
  EXPECT_FALSE(applications().isActive(finder->pid));
  EXPECT_EQ(applications().frontmost(), mac().processes().thisApplication()->pid);

  auto window = NSWindow::windowWithContentRect(CGRectMake(0, 0, 300, 200), NSWindowStyleMaskTitled);
  auto log = std::make_shared<KeyLog>();
  window->setDelegate(log);
  window->makeKeyAndOrderFront(nullptr);
  EXPECT_EQ(application->keyWindow(), window);

  applications().activate(finder->pid);  // the user clicks into another application
  EXPECT_EQ(application->keyWindow(), nullptr);
  EXPECT_FALSE(window->isKeyWindow());
  application->activateIgnoringOtherApps(true);  // and comes back
  EXPECT_TRUE(window->isKeyWindow());
  // The second and third entries come from switching applications alone: the window lost key
  // status and got it back without another makeKeyAndOrderFront().
  EXPECT_THAT(log->log, ElementsAre("became key", "resigned key", "became key"));
}

// Answers "go:" when asked to, and keeps who was sent it.
std::vector<std::string> actionsReceived;
// Base decides the object's place in the chain: a window, a view controller or a plain object. One
// that does not answer never exposes the selector, so the search has to pass it by. The list above
// is shared by all of them and outlives them, which is why each case clears it first.
template <class Base>
class Responder : public Base {
 public:
  explicit Responder(std::string name, bool answers) {
    // The call needs this-> because exposeSelector comes from a base that depends on the template
    // argument. The name is captured by copy, as the parameter is gone when the action arrives.
    if (answers) this->exposeSelector("go:", [name](const id&) { actionsReceived.push_back(name); });
  }
};
class WindowDelegateResponder : public Responder<NSObject>, public NSWindowDelegate {
  using Responder::Responder;
};
class ApplicationDelegateResponder : public Responder<NSObject>, public NSApplicationDelegate {
  using Responder::Responder;
};

TEST_F(NSApplicationTest, ActionWithoutTargetGoesToTheFirstAlongTheResponderChainThatAnswers) {
  struct Case {
    const char* name;
    bool keyWindow;
    std::vector<bool> answers;  // content view controller, window, window delegate, application delegate
    std::vector<std::string> received;
  };
  // The search goes from content view controller to window, window delegate and application
  // delegate, and stops at the first that answers. With {false, false, true, true} the window
  // delegate gets the action and the application delegate, though able, does not. Without a key
  // window the first three are left out even if they would answer.
  const Case cases[] = {
      {"all answer", true, {true, true, true, true}, {"content"}},
      {"the window", true, {false, true, true, true}, {"window"}},
      {"the window's delegate", true, {false, false, true, true}, {"window delegate"}},
      {"the application's delegate", true, {false, false, false, true}, {"application delegate"}},
      {"no key window", false, {true, true, true, true}, {"application delegate"}},
      {"nobody", true, {false, false, false, false}, {}},
  };
  auto application = NSApplication::sharedApplication();
  application->activateIgnoringOtherApps(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    actionsReceived.clear();
    auto window = std::make_shared<Responder<NSWindow>>("window", c.answers[1]);
    // Responder's constructor passes nothing on to NSWindow, so the window is set up here, before
    // it gets its content and is shown.
    window->initWithContentRect(CGRectMake(0, 0, 300, 200), NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
    auto content = std::make_shared<Responder<NSViewController>>("content", c.answers[0]);
    window->setContentViewController(content);
    auto windowDelegate = std::make_shared<WindowDelegateResponder>("window delegate", c.answers[2]);
    window->setDelegate(windowDelegate);
    auto applicationDelegate = std::make_shared<ApplicationDelegateResponder>("application delegate", c.answers[3]);
    // The application object is the same in every case, so each one puts its own delegate in place
    // of the previous case's.
    application->setDelegate(applicationDelegate);
    if (c.keyWindow) window->makeKeyAndOrderFront(nullptr);

    // A control without target sends its action the same way.
    auto button = NSButton::buttonWithTitle("Go", nullptr, "go:");
    button->performClick(nullptr);
    // Compared before the direct sendAction() below, which delivers the action a second time
    // whenever somebody answers.
    EXPECT_EQ(actionsReceived, c.received);
    // The result tells whether anybody took the action, so it is false only in the "nobody" case.
    EXPECT_EQ(application->sendAction("go:", nullptr, button), !c.received.empty());
    // A window left open could still be key in the next case, and "no key window" depends on there
    // being none.
    window->close();
  }
}

// Counts the calls, so that an announcement made twice fails the test just like a missing one.
class TerminationDelegate : public NSObject, public NSApplicationDelegate {
 public:
  void applicationWillTerminate(const NSNotification&) override { ++told; }
  int told = 0;
};

TEST_F(NSApplicationTest, TerminateAnnouncesItselfThenEndsTheProcessWithStatusZero) {
  auto application = NSApplication::sharedApplication();
  auto delegate = std::make_shared<TerminationDelegate>();
  application->setDelegate(delegate);
  // A second listener, reached through the notification centre. The delegate and the observer must
  // each hear of the end exactly once.
  int heard = 0;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      NSApplicationWillTerminateNotification, nullptr, [&](const NSNotification& n) {
        EXPECT_EQ(n.object, application);
        ++heard;
      });
  // Taken while the process exists, since afterwards the pid is what the test looks the ended
  // process up by.
  auto pid = mac().processes().thisApplication()->pid;
  // Opens a run record for the process by hand; the exit status is read from the last record
  // below.
  mac().service<sim::ApplicationRuns>().started(pid);
  auto window = NSWindow::windowWithContentRect(CGRectMake(0, 0, 10, 10), NSWindowStyleMaskTitled);
  window->orderFront(nullptr);

  // Ends only the simulated process: the call returns to the test, so the checks after it still
  // run.
  application->terminate(nullptr);
  EXPECT_EQ(delegate->told, 1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(mac().processes().find(pid), nullptr);
  EXPECT_EQ(mac().service<sim::ApplicationRuns>().runs().back().exitStatus, 0);
  // Its windows left the screen, though this test still holds one.
  EXPECT_TRUE(mac().service<sim::WindowServer>().windowsFrontToBack().empty());
}

// A delegate that ends the application before it has finished launching, and an object of
// "Main" that asks for process-wide state when it goes.
class EndingDelegate : public NSObject, public NSApplicationDelegate {
 public:
  // Called from within the launch, so the process ends while NSApplicationMain() is still at work
  // and interface objects already exist.
  void applicationWillFinishLaunching(const NSNotification&) override { exitProcess(0); }
};

class TeardownProbe : public NSObject {
 public:
  ~TeardownProbe() override {
    // Destruction has to come while the process is still there, because an object may use
    // process-wide state in its destructor, as the write to the defaults does here. Torn down
    // after the process, the probe would note false.
    tornDownWhileRunning = sim::Mac::current().processes().thisApplication() != nullptr;
    if (tornDownWhileRunning) NSUserDefaults::standardUserDefaults().setBool(true, "tornDown");
  }
  // Static, because the probe is gone when the test reads it. Empty means that no probe was
  // destroyed since the last reset, so comparing with true also fails if the destructor never ran.
  static inline std::optional<bool> tornDownWhileRunning;
};

TEST_F(NSApplicationTest, AnApplicationEndingItselfMidLaunchTearsItsInterfaceObjectsDownWithItsProcess) {
  ASSERT_TRUE(installBuiltBundle());
  // Overwrites the empty interface that installBuiltBundle() wrote, so it has to come second. The
  // outlet makes the first object the application's delegate; the second is there only to be
  // destroyed.
  ASSERT_TRUE(mac().disk().writeFileAtomically(
      std::string(sim::kApplicationBundlePath) + "/Contents/Resources/Main.storyboard",
      R"({"application": {"objects": [{"class": "EndingDelegate", "id": "delegate"}, {"class": "TeardownProbe", "id": "probe"}],
          "outlets": {"delegate": "delegate"}}, "scenes": []})"));
  // A static value survives from one test to the next, so it is cleared before the launch.
  TeardownProbe::tornDownWhileRunning.reset();
  auto main = [](int argc, const char** argv) {
    // The interface names its classes as strings, so they are registered before
    // NSApplicationMain() loads it.
    registerInterfaceClass<EndingDelegate>("EndingDelegate");
    registerInterfaceClass<TeardownProbe>("TeardownProbe");
    return NSApplicationMain(argc, argv);
  };
  // The status handed to exitProcess() comes back as the result of the launch.
  EXPECT_EQ(sim::launchApplicationBundle(mac(), main), 0);
  EXPECT_EQ(mac().processes().thisApplication(), nullptr);
  EXPECT_EQ(TeardownProbe::tornDownWhileRunning, true);
}

TEST_F(NSApplicationTest, BuiltBundleLaunchesAsAnAccessoryApplicationWithItsResources) {
  ASSERT_TRUE(installBuiltBundle());
  EXPECT_EQ(sim::launchApplicationBundle(mac(), NSApplicationMain), 0);
  // A result of zero does not mean that the process has ended: after this launch it is still
  // running, whereas the delegate that ends itself mid-launch leaves none.
  auto process = mac().processes().thisApplication();
  ASSERT_TRUE(process);
  EXPECT_EQ(process->bundleIdentifier, "com.tablanternworks.Tablanternworks");
  EXPECT_EQ(NSApplication::sharedApplication()->activationPolicy(), NSApplicationActivationPolicyAccessory);

  auto bundle = NSBundle::mainBundle();
  auto text = [&](const char* key) { return *bundle->objectForInfoDictionaryKey(key)->string(); };
  EXPECT_EQ(text("CFBundleName"), "Tablanternworks");
  EXPECT_EQ(text("CFBundleShortVersionString"), "1.0");
  EXPECT_EQ(text("CFBundleVersion"), "1");
  EXPECT_TRUE(bundle->URLForResource("Credits", "html"));
  EXPECT_EQ(bundle->localizedStringForKey("%@ %@/%@ (macOS %@) message"), "%@ %@/%@ (macOS %@) message");
}

TEST_F(NSApplicationTest, LaunchingAgainEndsTheRunningInstanceAndStartsClean) {
  installBuiltBundle();
  sim::launchApplicationBundle(mac(), NSApplicationMain);
  auto firstPid = mac().processes().thisApplication()->pid;
  // Held weakly, so that the test itself does not keep the first application alive. That it has
  // expired then shows that the second launch let go of it.
  std::weak_ptr<NSApplication> first = NSApplication::sharedApplication();
  // Written by the first instance and read by the second: defaults outlive the process, the
  // application object does not.
  NSUserDefaults::standardUserDefaults().setInteger(3, "numberOfLaunches");

  sim::launchApplicationBundle(mac(), NSApplicationMain);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(mac().processes().find(firstPid), nullptr);
  EXPECT_NE(mac().processes().thisApplication()->pid, firstPid);
  EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey("numberOfLaunches"), 3);
  const auto& runs = mac().service<sim::ApplicationRuns>().runs();
  // Asserted and not just expected, because the next check indexes into the list.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].exitStatus, std::nullopt);  // ended from outside, not by itself
}

TEST_F(NSApplicationTest, AboutPanelShowsTheBundlesNameVersionAndTheCredits) {
  installBuiltBundle();
  sim::launchApplicationBundle(mac(), NSApplicationMain);
  // Only the credits are passed in, so the name and version have to come from the bundle. Short
  // version 1.0 and bundle version 1 are put together as "Version 1.0 (1)".
  NSApplication::sharedApplication()->orderFrontStandardAboutPanelWithOptions(
      {{NSAboutPanelOptionCredits, NSAttributedString("Made by Ferlan.\n")}});
  const auto& panel = mac().service<sim::Panels>().aboutPanels().back();
  EXPECT_EQ(panel.applicationName, "Tablanternworks");
  EXPECT_EQ(panel.version, "Version 1.0 (1)");
  EXPECT_EQ(panel.credits, "Made by Ferlan.\n");
  EXPECT_THAT(mac().record().back(), HasSubstr("about panel \"Tablanternworks\""));
}

}  // namespace
