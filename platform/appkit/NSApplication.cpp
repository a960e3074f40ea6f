/*
 * Ties the application object to its simulated process: activation, key window, action dispatch,
 * termination and the about panel. The constructor listens for activation changes, and
 * `activateIgnoringOtherApps` only asks the simulated Mac to switch; the key window is given up or
 * restored when the change comes back through `activationChanged`. Key window and window list live
 * in state shared with the window code, not in this object.
 */
#include "platform/appkit/NSApplication.h"

#include "platform/appkit/NSViewController.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"
#include "platform/sim/windowserver/Panels.h"

namespace {

// Returns 0 when there is no process; the callers that activate or ask for activity treat that as
// nothing to do.
sim::pid_t ownPid() {
  auto application = sim::Mac::current().processes().thisApplication();
  return application ? application->pid : 0;
}

// A missing bundle, a missing key and a value that is not text all give an empty string.
std::string infoText(const char* key) {
  auto bundle = NSBundle::mainBundle();
  const PropertyList* value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
  return value && value->string() ? *value->string() : std::string();
}

}  // namespace

NSApplication::NSApplication() {
  exposeProperty(
      "delegate", [this] { return KeyValue(std::dynamic_pointer_cast<NSObject>(delegate())); },
      [this](const KeyValue& value) {
        // An object that is not an application delegate casts to null and so clears the delegate.
        // The delegate is held weakly, so something else must own it.
        setDelegate(std::dynamic_pointer_cast<NSApplicationDelegate>(value.objectValue()));
      });
  sim::pid_t pid = ownPid();
  activationListening_ = sim::Mac::current().service<sim::Applications>().listenToActivation(
      [this, pid](std::optional<sim::pid_t> from, std::optional<sim::pid_t> to) {
        // Either side of a change may be empty, and an empty side equals no pid. Losing activation
        // is handled before gaining it.
        if (from == pid) activationChanged(false);
        if (to == pid) activationChanged(true);
      });
}

std::shared_ptr<NSApplication> NSApplication::sharedApplication() {
  struct Tag;
  return processWide<Tag>([] { return std::make_shared<NSApplication>(); });
}

bool NSApplication::setActivationPolicy(NSApplicationActivationPolicy policy) {
  activationPolicy_ = policy;
  return true;
}

void NSApplication::activateIgnoringOtherApps(bool) {
  if (auto pid = ownPid()) sim::Mac::current().service<sim::Applications>().activate(pid);
}

std::vector<std::shared_ptr<NSWindow>> NSApplication::windows() const {
  std::vector<std::shared_ptr<NSWindow>> windows;
  // The list holds weak references, so windows already destroyed are skipped.
  for (const auto& made : platform_detail::madeWindows()) {
    if (auto window = made.lock()) windows.push_back(window);
  }
  return windows;
}

bool NSApplication::isActive() const {
  auto pid = ownPid();
  return pid && sim::Mac::current().service<sim::Applications>().isActive(pid);
}

void NSApplication::activationChanged(bool active) {
  // A deactivated application's key window resigns, and is key again when it comes back.
  auto& state = platform_detail::keyWindowState();
  if (!active) {
    if (auto key = state.key.lock()) {
      state.beforeDeactivation = key;
      // The key window is remembered and cleared before it is told to resign, so code run by
      // `resignKey` already finds no key window.
      state.key.reset();
      key->resignKey();
    }
    return;
  }
  auto previous = state.beforeDeactivation.lock();
  // The remembered window is used once. It becomes key again only if it still exists, is visible
  // and no other window has become key meanwhile.
  state.beforeDeactivation.reset();
  if (previous && previous->isVisible() && !state.key.lock()) previous->makeKeyWindow();
}

std::shared_ptr<NSWindow> NSApplication::keyWindow() const { return platform_detail::keyWindowState().key.lock(); }

id NSApplication::targetForAction(const SEL& action) const {
  std::vector<id> chain;
  if (auto window = keyWindow()) {
    // Missing responders go into the chain as nulls and are skipped in the loop below. The order
    // of these pushes is the order of priority.
    chain.push_back(window->contentViewController());
    chain.push_back(window);
    chain.push_back(std::dynamic_pointer_cast<NSObject>(window->delegate()));
  }
  chain.push_back(std::const_pointer_cast<NSObject>(shared_from_this()));
  chain.push_back(std::dynamic_pointer_cast<NSObject>(delegate()));
  for (const auto& responder : chain) {
    if (responder && responder->respondsToSelector(action)) return responder;
  }
  return nullptr;
}

bool NSApplication::sendAction(const SEL& action, const id& target, const id& sender) {
  if (action.empty()) return false;
  id receiver = target ? target : targetForAction(action);
  // An explicit target that does not answer the action fails here; the responder chain is not
  // tried in its place.
  if (!receiver || !receiver->respondsToSelector(action)) return false;
  receiver->performSelector(action, sender);
  return true;
}

void NSApplication::terminate(const id&) {
  {
    // Holds the application alive while the delegate and then the observers are told.
    auto self = shared_from_this();
    NSNotification notification{NSApplicationWillTerminateNotification, self, nullptr};
    if (auto delegate = this->delegate()) delegate->applicationWillTerminate(notification);
    NSNotificationCenter::defaultCenter().postNotification(notification);
  }
  // The references above are gone first: the application's objects end with its process, while
  // the process-wide state their teardown asks for still exists.
  exitProcess(0);
}

void NSApplication::orderFrontStandardAboutPanelWithOptions(
    const std::map<NSAboutPanelOptionKey, NSAttributedString>& options) {
  sim::AboutPanelRecord panel;
  panel.applicationName = infoText("CFBundleName");
  // Version 1.2 with build 34 reads "Version 1.2 (34)"; missing entries leave their places blank.
  panel.version = "Version " + infoText("CFBundleShortVersionString") + " (" + infoText("CFBundleVersion") + ")";
  if (auto credits = options.find(NSAboutPanelOptionCredits); credits != options.end()) {
    panel.credits = credits->second.string();
    for (const auto& run : credits->second.runs()) {
      auto link = run.attributes.find(NSLinkAttributeName);
      if (link == run.attributes.end()) continue;
      // Only links stored as plain strings are recorded; a link attribute of another type is
      // passed over.
      if (const auto* target = std::get_if<std::string>(&link->second)) panel.creditsLinks.push_back(*target);
    }
  }
  sim::Mac::current().service<sim::Panels>().recordAboutPanel(std::move(panel));
}
