/*
 * Drives the JSON storyboard loader from file to finished objects. A test writes an application
 * bundle to the simulated disk, then either launches through NSApplicationMain or loads the
 * storyboard itself, and inspects what was made. The logging classes are registered by name so
 * that files can ask for them, and they report into one shared event list, which makes the order
 * of construction, awakening and launch visible. Reasons for a failure are read from the Mac's
 * record. The shared state outlives a single test, so the fixture's constructor resets it.
 */
#include "platform/appkit/NSStoryboard.h"

#include <gmock/gmock.h>

#include "platform/appkit/InterfaceClasses.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSApplicationMain.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSStackView.h"
#include "platform/appkit/NSTextField.h"
#include "platform/applevents/NSAppleEventManager.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/sim/windowserver/WindowServer.h"
#include "tests/support/SimulatedMac.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Kept outside the classes because the loader constructs the objects itself, and a test has no
// handle on them while that happens.
std::vector<std::string> events;
// Goes up once for each Counted constructed, so a test can tell whether a rejected file had
// already produced objects.
int objectsMade = 0;

std::string describe(NSRect r) {
  // Drops the fraction so that expected texts stay short: 400.0 becomes "400" rather than
  // "400.000000".
  auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
  return "(" + n(r.origin.x) + ", " + n(r.origin.y) + ", " + n(r.size.width) + ", " + n(r.size.height) + ")";
}

class LoggingDelegate : public NSObject, public NSApplicationDelegate {
 public:
  LoggingDelegate() { events.push_back("delegate init"); }
  void awakeFromNib() override { events.push_back("delegate awakeFromNib"); }
  void applicationWillFinishLaunching(const NSNotification&) override {
    events.push_back("applicationWillFinishLaunching");
    if (exitWhileLaunching) {
      exitProcess(0);
      // Leaves before the event handler is installed, since the process has been told to end.
      return;
    }
    // Installed in this step so that it is in place when the launch delivers its open event, which
    // the launch test expects between the two callbacks.
    NSAppleEventManager::sharedAppleEventManager().setEventHandler(
        [](const auto&, const auto&) { events.push_back("open event"); }, fourCharCode("aevt"), fourCharCode("oapp"));
  }
  void applicationDidFinishLaunching(const NSNotification&) override {
    events.push_back("applicationDidFinishLaunching");
  }
  // Static because the loader makes the delegate, so there is no instance to configure beforehand.
  static inline bool exitWhileLaunching = false;
};

// An overlay-like window: its designated initialiser adds flags and configures the window.
class LoggingWindow : public NSWindow {
 public:
  void initWithContentRect(NSRect rect, NSWindowStyleMask style, NSBackingStoreType backing, bool defer) override {
    // Logs the style as it came from the file, before the extra flag goes in. The launch test thus
    // sees "style 0" here, while the finished window reports NSWindowStyleMaskFullSizeContentView.
    events.push_back("window init " + describe(rect) + " style " + std::to_string(style));
    NSWindow::initWithContentRect(rect, style | NSWindowStyleMaskFullSizeContentView, backing, defer);
    setLevel(NSFloatingWindowLevel);
    setIgnoresMouseEvents(true);
  }
};

class LoggingViewController : public NSViewController {
 public:
  LoggingViewController() {
    // The loader connects outlets by name through these properties. An object that is not an
    // NSView casts to null, so the outlet stays empty and awakeFromNib reports it as missing.
    exposeProperty("tabIconContainer", [this] { return KeyValue(tabIconContainer); },
                   [this](const KeyValue& v) { tabIconContainer = std::dynamic_pointer_cast<NSView>(v.objectValue()); });
    exposeProperty("bookmarkIconContainer", [this] { return KeyValue(bookmarkIconContainer); },
                   [this](const KeyValue& v) { bookmarkIconContainer = std::dynamic_pointer_cast<NSView>(v.objectValue()); });
    exposeSelector("checkForUpdates:", [this](const id& sender) { senders.push_back(sender); });
  }
  bool initWithCoder(NSCoder& coder) override {
    events.push_back("controller init(coder:)");
    // The switch is tested first, so a forced failure skips the base class; the event above is
    // logged in either case.
    return !failCoder && NSViewController::initWithCoder(coder);
  }
  void awakeFromNib() override {
    // Needs both outlets, so "connected" in the log proves that connecting comes before awakening.
    events.push_back(std::string("controller awakeFromNib, outlets ") +
                     (tabIconContainer && bookmarkIconContainer ? "connected" : "missing"));
  }
  void viewDidLoad() override { events.push_back("controller viewDidLoad"); }
  void viewDidAppear() override { events.push_back("controller viewDidAppear"); }

  std::shared_ptr<NSView> tabIconContainer, bookmarkIconContainer;
  std::vector<id> senders;
  static inline bool failCoder = false;
};

// Is a window delegate as well, so that a file can connect a window's delegate outlet to the very
// controller that owns the window.
class LoggingWindowController : public NSWindowController, public NSWindowDelegate {
 public:
  void windowDidLoad() override { events.push_back("windowDidLoad"); }
};

class Counted : public NSObject {
 public:
  Counted() { ++objectsMade; }
};

class NSStoryboardTest : public testing_support::SimulatedMacTest {
 protected:
  NSStoryboardTest() {
    events.clear();
    objectsMade = 0;
    LoggingDelegate::exitWhileLaunching = false;
    LoggingViewController::failCoder = false;
    // A file can name only classes the loader knows, so these are registered before a test body
    // writes one. SubscribingDelegate is not among them, as its test constructs it directly.
    registerInterfaceClass<LoggingDelegate>("LoggingDelegate");
    registerInterfaceClass<LoggingWindow>("LoggingWindow");
    registerInterfaceClass<LoggingViewController>("LoggingViewController");
    registerInterfaceClass<LoggingWindowController>("LoggingWindowController");
    registerInterfaceClass<Counted>("Counted");
  }

  // Writes both files anew on each call, so one test can work through several storyboards.
  // NSMainStoryboardFile holds the name that storyboard() asks for, and LSUIElement accounts for
  // the accessory activation policy that the launch test expects.
  void writeBundle(const std::string& storyboard) {
    mac().disk().writeFileAtomically(
        "/Applications/Tablanternworks.app/Contents/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.tablanternworks.Tablanternworks</string>"
        "<key>CFBundleName</key><string>Tablanternworks</string>"
        "<key>NSMainStoryboardFile</key><string>Main</string>"
        "<key>LSUIElement</key><true/></dict></plist>");
    mac().disk().writeFileAtomically("/Applications/Tablanternworks.app/Contents/Resources/Main.storyboard",
                                     storyboard);
  }

  // Loads what writeBundle stored last, so that must be called first. Null means the file was
  // rejected as a whole.
  std::shared_ptr<NSStoryboard> storyboard() { return NSStoryboard::storyboardWithName("Main", nullptr); }
};

// The autoresizing mask 18 is width-sizable (2) plus height-sizable (16), which lets both
// containers follow the content area. Outlets refer to other objects by the ids given in the same
// file.
const char* kOverlayFile = R"({
  "application": {
    "objects": [
      {"id": "delegate", "class": "LoggingDelegate"},
      {"class": "LoggingWindow", "frame": [0, 0, 400, 100], "styleMask": 0, "visibleAtLaunch": true,
       "contentViewController": {
         "class": "LoggingViewController", "id": "controller",
         "view": {"class": "NSView", "frame": [0, 0, 400, 100], "subviews": [
           {"id": "tabs", "class": "NSView", "frame": [0, 0, 400, 100], "autoresizingMask": 18},
           {"id": "bookmarks", "class": "NSView", "frame": [0, 0, 400, 100], "autoresizingMask": 18}]},
         "outlets": {"tabIconContainer": "tabs", "bookmarkIconContainer": "bookmarks"}}}
    ],
    "outlets": {"delegate": "delegate"}
  }
})";

TEST_F(NSStoryboardTest, ApplicationMainMakesTheFilesObjectsThenRunsTheLaunchOrder) {
  writeBundle(kOverlayFile);
  EXPECT_EQ(NSApplicationMain(0, nullptr), 0);
  // The delegate is listed first and made first; the view controller is made before the window
  // that takes it as content. Nothing is awakened until all objects exist and their outlets are
  // connected. The window is visible at launch, so its view loads and appears before the first
  // launch callback.
  EXPECT_THAT(events, ElementsAre("delegate init", "controller init(coder:)", "window init (0, 0, 400, 100) style 0",
                                  "delegate awakeFromNib", "controller awakeFromNib, outlets connected",
                                  "controller viewDidLoad", "controller viewDidAppear",
                                  "applicationWillFinishLaunching", "open event", "applicationDidFinishLaunching"));

  auto application = NSApplication::sharedApplication();
  EXPECT_EQ(application->activationPolicy(), NSApplicationActivationPolicyAccessory);
  // Only the two entries of the "objects" array count as top level, in file order; the view
  // controller hangs off the window.
  ASSERT_EQ(application->topLevelObjects().size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<NSObject>(application->delegate()), application->topLevelObjects()[0]);
  auto window = std::dynamic_pointer_cast<NSWindow>(application->topLevelObjects()[1]);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->styleMask(), NSWindowStyleMaskFullSizeContentView);
  EXPECT_EQ(window->level(), NSFloatingWindowLevel);

  // The containers cover the content area wherever the window goes.
  auto controller = std::dynamic_pointer_cast<LoggingViewController>(window->contentViewController());
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->view()->window(), window);
  // Goes from 400 by 100 to 1200 by 800. With full-size content the content area is as large as
  // the frame, and the containers stay at (0, 0) because their frames are relative to the
  // superview, not the screen.
  window->setFrame(CGRectMake(100, 60, 1200, 800), true);
  EXPECT_EQ(controller->tabIconContainer->frame(), CGRectMake(0, 0, 1200, 800));
  EXPECT_EQ(controller->bookmarkIconContainer->frame(), CGRectMake(0, 0, 1200, 800));
  EXPECT_EQ(controller->tabIconContainer->superview(), controller->view());
}

TEST_F(NSStoryboardTest, ApplicationThatExitsWhileLaunchingGetsNoFurtherStep) {
  writeBundle(kOverlayFile);
  LoggingDelegate::exitWhileLaunching = true;
  EXPECT_EQ(NSApplicationMain(0, nullptr), 0);
  // Neither the open event nor the second launch callback may follow. The window, already shown by
  // then, has to go along with the process, as the empty window list below confirms.
  EXPECT_EQ(events.back(), "applicationWillFinishLaunching");
  EXPECT_EQ(mac().processes().thisApplication(), nullptr);
  EXPECT_TRUE(mac().service<sim::WindowServer>().windowsFrontToBack().empty());
  EXPECT_THAT(mac().record().back(), HasSubstr("exited with status 0"));
}

TEST_F(NSStoryboardTest, SceneByIdentifierIsMadeAfreshEachTimeWithBindingsAndActions) {
  // Ids may point outwards: the window's delegate is the controller that encloses it, and the
  // second button's target is the view controller further up. The checkbox is bound to a default
  // that says "disabled" through a negating transformer, so its tick means the opposite of the
  // stored value.
  writeBundle(R"({
    "scenes": [{"identifier": "preferences", "controller": {
      "class": "LoggingWindowController", "id": "windowController",
      "window": {"class": "NSWindow", "frame": [0, 0, 480, 300], "styleMask": 3, "title": "Preferences",
        "outlets": {"delegate": "windowController"},
        "contentViewController": {"class": "LoggingViewController", "id": "preferences",
          "view": {"class": "NSView", "frame": [0, 0, 480, 300], "subviews": [
            {"class": "NSStackView", "id": "stack", "orientation": "vertical", "frame": [20, 20, 440, 260],
             "arrangedSubviews": [
               {"class": "NSButton", "buttonType": "checkbox", "title": "Show icons in tabs",
                "bindings": {"value": {"to": "$sharedUserDefaultsController",
                                       "keyPath": "values.tabFaviconsDisabled",
                                       "valueTransformer": "NSNegateBoolean"}}},
               {"class": "NSButton", "title": "Check for Updates", "target": "preferences",
                "action": "checkForUpdates:"},
               {"class": "NSTextField", "stringValue": "Log level",
                "bindings": {"value": {"to": "$sharedUserDefaultsController", "keyPath": "values.logVerbosity"}}}]}]}}}}}]
  })");
  auto file = storyboard();
  ASSERT_TRUE(file);
  auto first = std::dynamic_pointer_cast<LoggingWindowController>(file->instantiateControllerWithIdentifier("preferences"));
  auto second = std::dynamic_pointer_cast<LoggingWindowController>(file->instantiateControllerWithIdentifier("preferences"));
  ASSERT_TRUE(first && second);
  // Two requests for one identifier must share neither the controller nor the window, and
  // windowDidLoad is logged once for each.
  EXPECT_NE(first, second);
  EXPECT_NE(first->window(), second->window());
  EXPECT_EQ(std::count(events.begin(), events.end(), "windowDidLoad"), 2);
  EXPECT_FALSE(file->instantiateControllerWithIdentifier("missing"));

  auto window = first->window();
  EXPECT_EQ(window->title(), "Preferences");
  // Making a scene does not show it; that takes the showWindow call at the end.
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(std::dynamic_pointer_cast<LoggingWindowController>(window->delegate()), first);
  EXPECT_EQ(window->windowController(), first);
  auto controller = std::dynamic_pointer_cast<LoggingViewController>(window->contentViewController());
  ASSERT_TRUE(controller);
  auto stack = std::dynamic_pointer_cast<NSStackView>(controller->view()->subviews().at(0));
  ASSERT_TRUE(stack);
  ASSERT_EQ(stack->arrangedSubviews().size(), 3u);
  auto checkbox = std::dynamic_pointer_cast<NSButton>(stack->arrangedSubviews()[0]);
  auto button = std::dynamic_pointer_cast<NSButton>(stack->arrangedSubviews()[1]);
  auto label = std::dynamic_pointer_cast<NSTextField>(stack->arrangedSubviews()[2]);
  ASSERT_TRUE(checkbox && button && label);
  EXPECT_EQ(label->stringValue(), "");  // the binding shows the absent default
  // Changing the default must update the label at once, with the integer 2 shown as text.
  NSUserDefaults::standardUserDefaults().setInteger(2, "logVerbosity");
  EXPECT_EQ(label->stringValue(), "2");

  // With nothing stored the flag reads as false, which the transformer turns into On. Storing true
  // gives Off; the click then ticks the box again, and the binding writes false back through the
  // same negation.
  EXPECT_EQ(checkbox->state(), NSControlStateValueOn);
  NSUserDefaults::standardUserDefaults().setBool(true, "tabFaviconsDisabled");
  EXPECT_EQ(checkbox->state(), NSControlStateValueOff);
  checkbox->performClick(nullptr);
  EXPECT_FALSE(NSUserDefaults::standardUserDefaults().boolForKey("tabFaviconsDisabled"));

  button->performClick(nullptr);
  ASSERT_EQ(controller->senders.size(), 1u);
  EXPECT_EQ(controller->senders[0], button);

  first->showWindow(nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
}

// Exposes the action that the scene's button sends, so its senders list shows whether the message
// got from the window to the application's delegate.
class SubscribingDelegate : public NSObject, public NSApplicationDelegate {
 public:
  SubscribingDelegate() {
    exposeSelector("subscribeToNewsletter:", [this](const id& sender) { senders.push_back(sender); });
  }
  std::vector<id> senders;
};

TEST_F(NSStoryboardTest, ControlOfASceneReachesTheApplicationsDelegateThroughTheFirstResponder) {
  writeBundle(R"({
    "scenes": [{"identifier": "preferences", "controller": {
      "class": "LoggingWindowController", "id": "windowController",
      "window": {"class": "NSWindow", "frame": [0, 0, 300, 100], "styleMask": 3,
        "outlets": {"delegate": "windowController"},
        "contentViewController": {"class": "NSViewController",
          "view": {"class": "NSButton", "title": "Subscribe", "target": "$firstResponder",
                   "action": "subscribeToNewsletter:"}}}}}]
  })");
  auto file = storyboard();
  ASSERT_TRUE(file);
  auto controller = std::dynamic_pointer_cast<NSWindowController>(file->instantiateControllerWithIdentifier("preferences"));
  // Prints the record on failure, because that is where the loader writes its reason.
  ASSERT_TRUE(controller) << testing::PrintToString(mac().record());
  auto button = std::dynamic_pointer_cast<NSButton>(controller->window()->contentViewController()->view());
  ASSERT_TRUE(button);
  // "$firstResponder" becomes a null target, so the receiver is looked up at the click. That is
  // why the delegate can be set after the button has been made.
  EXPECT_EQ(button->target(), nullptr);
  EXPECT_EQ(button->action(), "subscribeToNewsletter:");

  auto delegate = std::make_shared<SubscribingDelegate>();
  NSApplication::sharedApplication()->setDelegate(delegate);
  controller->showWindow(nullptr);
  button->performClick(nullptr);
  EXPECT_THAT(delegate->senders, ElementsAre(button));
}

TEST_F(NSStoryboardTest, BrokenFileMakesNothingAndSaysWhereItIsBroken) {
  struct Case {
    std::string file;
    std::string noted;
  };
  // Each expected text starts with the path to the fault, with positions counted from zero, so
  // objects[1] is the second entry. Keys a class does not know are errors and are not skipped.
  // "$firstResponder" is refused as an outlet, although a control may use it as its target.
  const Case cases[] = {
      {R"({"application": {"objects": [)", "is not readable JSON"},
      {R"({"application": {"objects": [{"class": "Counted"}, {"class": "Nope"}]}})",
       "application.objects[1].class: names no known class \"Nope\""},
      {R"({"application": {"objects": [{"class": "Counted"}, {"class": "NSWindow", "styleMask": 1}]}})",
       "application.objects[1].frame: is missing"},
      {R"({"application": {"objects": [{"class": "Counted", "frame": [0, 0, 1, 1]}]}})",
       "application.objects[0].frame: is not known for this class"},
      {R"({"application": {"objects": [{"class": "Counted"}], "outlets": {"delegate": "nobody"}}})",
       "application.outlets.delegate: names no object \"nobody\""},
      {R"({"scenes": [{"identifier": "p", "controller": {"class": "NSWindowController",
           "window": {"class": "NSView"}}}]})",
       "scenes[0].controller.window.class: \"NSView\" is not a window"},
      {R"({"scenes": [{"identifier": "p", "controller": {"class": "NSViewController", "view":
           {"class": "NSView", "subviews": [{"class": "NSView", "bindings": {}}]}}}]})",
       "scenes[0].controller.view.subviews[0].bindings: is not known for this class"},
      {R"({"scenes": [{"identifier": "p", "controller": {"class": "NSViewController", "view":
           {"class": "NSButton", "bindings": {"value": {"to": "$sharedUserDefaultsController",
            "keyPath": "values.x", "valueTransformer": "NSIsNil"}}}}}]})",
       "scenes[0].controller.view.bindings.value.valueTransformer: names no known transformer"},
      {R"({"scenes": [{"identifier": "p", "controller": {"class": "NSWindowController",
           "window": {"class": "NSWindow", "frame": [0, 0, 1, 1], "outlets": {"delegate": "$firstResponder"}}}}]})",
       "scenes[0].controller.window.outlets.delegate: names no object \"$firstResponder\""},
      {R"({"scenes": [{"identifier": "p", "controller": {"class": "NSViewController"}},
                      {"identifier": "p", "controller": {"class": "NSViewController"}}]})",
       "scenes[1].identifier: is used twice"},
  };
  for (const auto& c : cases) {
    writeBundle(c.file);
    EXPECT_FALSE(storyboard()) << c.file;
    EXPECT_THAT(mac().record().back(), HasSubstr(c.noted)) << c.file;
    EXPECT_THAT(mac().record().back(), HasSubstr("Main.storyboard"));
  }
  // Several files put a valid Counted ahead of the faulty entry, so a count of 0 means the whole
  // file is checked before the first object is made.
  EXPECT_EQ(objectsMade, 0);
}

// A view controller's view with `levels` views in all, each the only subview of the one above.
std::string nestedViews(int levels) {
  std::string file = R"({"scenes": [{"identifier": "p", "controller": {"class": "NSViewController", "view": )";
  // Both loops start at 1 because the innermost view is a level itself: for 3 levels there are two
  // opening wrappers, the innermost view and two closings.
  for (int i = 1; i < levels; ++i) file += R"({"class": "NSView", "subviews": [)";
  file += R"({"class": "NSView", "id": "innermost"})";
  for (int i = 1; i < levels; ++i) file += "]}";
  return file + "}}]}";
}

TEST_F(NSStoryboardTest, ObjectsNestedPastTheLimitMakeNothingAndSaySo) {
  // The controller is the first level.
  writeBundle(nestedViews(99));
  auto file = storyboard();
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->instantiateControllerWithIdentifier("p"));

  // 99 views and the controller make exactly 100 levels, the deepest accepted; 100 views make 101
  // and are refused. The huge count asks for the same message from a file nested far beyond the
  // limit.
  for (int levels : {100, 100000}) {
    writeBundle(nestedViews(levels));
    EXPECT_FALSE(storyboard()) << levels;
    EXPECT_THAT(mac().record().back(), HasSubstr("nests objects deeper than 100 levels")) << levels;
  }
}

TEST_F(NSStoryboardTest, ObjectThatCannotBeMadeOrConnectedLeavesNothingBehind) {
  struct Case {
    std::string file;
    bool failCoder;
    std::string noted;
  };
  // These files pass the check made on loading, since a missing outlet or action, or a failing
  // coder, shows only once the object exists. The storyboard is therefore non-null, and it is the
  // instantiation that returns false.
  const Case cases[] = {
      {R"({"application": {"objects": [{"class": "Counted", "id": "a"},
           {"class": "LoggingViewController", "outlets": {"stackView": "a"}}]}})",
       false, "application.objects[1].outlets.stackView: the object has no outlet \"stackView\""},
      {R"({"application": {"objects": [{"class": "Counted", "id": "a"},
           {"class": "NSViewController", "view": {"class": "NSButton", "target": "a", "action": "go:"}}]}})",
       false, "application.objects[1].view.action: the target has no action \"go:\""},
      {R"({"application": {"objects": [{"class": "LoggingViewController"}]}})", true,
       "application.objects[0]: the view controller could not be made"},
  };
  for (const auto& c : cases) {
    writeBundle(c.file);
    // Assigned for every case, so a forced failure cannot carry over into the next one.
    LoggingViewController::failCoder = c.failCoder;
    auto file = storyboard();
    ASSERT_TRUE(file) << c.file;
    EXPECT_FALSE(file->instantiateApplicationObjects(NSApplication::sharedApplication())) << c.file;
    EXPECT_THAT(mac().record().back(), HasSubstr(c.noted)) << c.file;
  }
  // None of these files connects the two containers, so this is the text a LoggingViewController
  // would log if it were awakened. A count of 0 shows that a failed load awakens none.
  EXPECT_EQ(std::count(events.begin(), events.end(), "controller awakeFromNib, outlets missing"), 0);
}

TEST_F(NSStoryboardTest, ApplicationWhoseMainFileIsBrokenEndsWithStatusOne) {
  writeBundle(R"({"application": {"objects": [{"class": "Nope"}]}})");
  // Status 1 sets a failed load apart from the 0 of an application that exits by itself.
  EXPECT_EQ(NSApplicationMain(0, nullptr), 1);
  EXPECT_EQ(mac().processes().thisApplication(), nullptr);
  // Searches the whole record and not just its last entry, because the end of the process may be
  // noted after the error.
  EXPECT_THAT(mac().record(), testing::Contains(HasSubstr("names no known class \"Nope\"")));
}

}  // namespace
