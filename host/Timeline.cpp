/*
 * Plays a scene's timeline against the simulated Mac. runTimeline advances the main run loop to an
 * action's time and hands the action to runAction, which turns it into a call on a Safari window,
 * a service of the Mac or this application. Code that needs the shared application object first
 * asks applicationRunning, since the application may have quit or not started yet. Actions whose
 * target is gone are passed over without an error; only a snapshot can return one, and that stops
 * the timeline.
 */
#include "host/Timeline.h"

#include "host/ApplicationMain.h"
#include "host/Snapshot.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSControl.h"
#include "platform/appkit/NSWindow.h"
#include "platform/applevents/FourCharCode.h"
#include "platform/applevents/NSAppleEventDescriptor.h"
#include "platform/applevents/NSAppleEventManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/ApplicationBundle.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Input.h"
#include "platform/sim/windowserver/Panels.h"
#include "platform/sim/safari/Safari.h"

namespace host {

namespace {

// A control is known by what it is wired to: its action, or the observed key path of one of three
// bindings. The name "toggle" finds the action "toggle:", and "size" finds a binding to
// "values.size". The reverse does not hold: "toggle:" does not find an action "toggle".
bool controlAnswers(const NSControl& control, const std::string& name) {
  // An action name may be given with or without its final colon.
  const SEL& action = control.action();
  // The empty check keeps a control without an action from answering to an empty name.
  if (!action.empty() && (action == name || action == name + ":")) return true;
  for (const auto& binding : {NSValueBinding, NSTitleBinding, NSEnabledBinding}) {
    auto info = control.infoForBinding(binding);
    if (info && (info->observedKeyPath == name || info->observedKeyPath == "values." + name)) return true;
  }
  return false;
}

// Searches depth first, a view before its subviews and those in their order; the first control
// that answers wins, even if several would. A null view gives null.
std::shared_ptr<NSControl> findControl(const std::shared_ptr<NSView>& view, const std::string& name) {
  if (!view) return nullptr;
  if (auto control = std::dynamic_pointer_cast<NSControl>(view); control && controlAnswers(*control, name)) {
    return control;
  }
  for (const auto& subview : view->subviews()) {
    if (auto found = findControl(subview, name)) return found;
  }
  return nullptr;
}

// The control a user could click: shown in a visible window of the application.
NSControl* shownControl(SceneWorld& world, const std::string& name) {
  if (!applicationRunning(world)) return nullptr;
  for (const auto& window : NSApplication::sharedApplication()->windows()) {
    if (!window->isVisible()) continue;
    // The raw pointer stays valid after `control` goes out of scope because the view hierarchy
    // still owns the object, but only for as long as it does.
    if (auto control = findControl(window->contentView(), name)) return control.get();
  }
  return nullptr;
}

// A control that is not found leaves a note on the Mac and the timeline goes on. The pointer may
// dangle once the click has been delivered, so nothing may touch `control` after that.
void clickControl(SceneWorld& world, const std::string& name) {
  // Held by its window only, so a click that quits the application ends it with its process.
  NSControl* control = shownControl(world, name);
  if (!control) {
    world.mac.note("no control \"" + name + "\" is shown to click");
    return;
  }
  // Only controls that are not buttons are tested for isEnabled here, because their action is sent
  // straight to the target. A disabled one gets nothing, and no note is made.
  if (auto* button = dynamic_cast<NSButton*>(control)) {
    button->performClick(nullptr);
  } else if (control->isEnabled()) {
    control->sendAction(control->action(), control->target());
  }
}

void setDefault(SceneWorld& world, const SceneAction& action) {
  // While the application runs, the change reaches it as its own defaults would change;
  // otherwise only the file changes.
  if (applicationRunning(world)) {
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // An action without a value removes the key; it does not store an empty value.
    if (action.value) defaults.setObject(*action.value, action.key);
    else defaults.removeObjectForKey(action.key);
    return;
  }
  NSUserDefaults defaults(defaultsPath(world.mac, kApplicationBundleIdentifier));
  if (action.value) defaults.setObject(*action.value, action.key);
  else defaults.removeObjectForKey(action.key);
}

void openApplication(SceneWorld& world) {
  auto application = world.mac.processes().thisApplication();
  if (!application) {
    launchApplication(world);
    return;
  }
  // "aevt" with "rapp" is the standard reopen event. It is built by hand, addressed to the
  // application's own process, and given directly to the event manager.
  NSAppleEventManager::sharedAppleEventManager().dispatchRawAppleEvent(NSAppleEventDescriptor::appleEventWithEventClass(
      fourCharCode("aevt"), fourCharCode("rapp"),
      NSAppleEventDescriptor::descriptorWithProcessIdentifier(application->pid)));
}

}  // namespace

bool applicationRunning(const SceneWorld& world) { return world.mac.processes().thisApplication() != nullptr; }

// Does not look for a running copy; openApplication makes that check before it calls this.
void launchApplication(SceneWorld& world) { sim::launchApplicationBundle(world.mac, applicationMain); }

void quitApplication(SceneWorld& world) {
  if (!applicationRunning(world)) return;
  // The host holds no reference of its own: the application's objects end with its process.
  NSApplication* application = NSApplication::sharedApplication().get();
  application->terminate(nullptr);
}

std::string runAction(SceneWorld& world, const SceneAction& action, const std::filesystem::path& output) {
  sim::Mac& mac = world.mac;
  auto& applications = mac.service<sim::Applications>();
  auto& input = mac.service<sim::Input>();
  sim::Safari* safari = action.browser.empty() ? nullptr : mac.service<sim::Browsers>().running(action.browser);
  // The scene names a window by browser and index; this looks up the simulated window's id, which
  // may be absent.
  const std::optional<int> window = world.windows.id(action.browser, action.window);
  // A window the user closed in the meantime (a click on its close button) takes nothing more.
  auto onWindow = [&](auto change) {
    // The browser must be running, the id known and the window still open. Otherwise the action is
    // dropped silently, and `change` can rely on the window being there.
    if (safari && window && safari->window(*window)) change(*safari, *window);
  };

  switch (action.kind) {
    case ActionKind::selectTab:
      onWindow([&](sim::Safari& s, int w) { s.selectTab(w, action.tab); });
      break;
    case ActionKind::closeTab:
      onWindow([&](sim::Safari& s, int w) { s.closeTab(w, action.tab); });
      break;
    case ActionKind::openTab:
      onWindow([&](sim::Safari& s, int w) {
        s.openTab(w, sim::SafariTabSpec{action.title, action.url}, action.index);
      });
      break;
    case ActionKind::moveTab:
      onWindow([&](sim::Safari& s, int w) { s.moveTab(w, action.tab, action.to); });
      break;
    case ActionKind::setTitle:
      onWindow([&](sim::Safari& s, int w) { s.setTabTitle(w, action.tab, action.title, action.label); });
      break;
    case ActionKind::moveWindow:
      onWindow([&](sim::Safari& s, int w) {
        // Starts from where the window is now, so `by` is relative to earlier moves too: from
        // (120, 60), a `by` of (10, -20) leads to (130, 40). If `origin` is given as well, it
        // replaces that result.
        CGPoint origin = s.window(w)->frame.origin;
        if (action.by) origin = CGPoint{origin.x + action.by->x, origin.y + action.by->y};
        if (action.origin) origin = *action.origin;
        s.moveWindow(w, origin);
      });
      break;
    case ActionKind::resizeWindow:
      onWindow([&](sim::Safari& s, int w) { s.resizeWindow(w, action.size); });
      break;
    case ActionKind::focusWindow:
      onWindow([&](sim::Safari& s, int w) { s.focusWindow(w); });
      break;
    case ActionKind::closeWindow:
      onWindow([&](sim::Safari& s, int w) { s.closeWindow(w); });
      break;
    case ActionKind::enterFullScreen:
    case ActionKind::exitFullScreen:
      onWindow([&](sim::Safari& s, int w) { s.setFullScreen(w, action.kind == ActionKind::enterFullScreen); });
      break;
    case ActionKind::openWindow:
      // Not run through onWindow, as there is no window yet. The new id goes into the table that
      // the lookup above reads, so later actions can refer to the window.
      if (safari) world.windows.add(action.browser, safari->openWindow(action.windowSpec));
      break;
    case ActionKind::showPopover:
      onWindow([&](sim::Safari& s, int w) { s.showPopover(w, action.button, action.frame); });
      break;
    case ActionKind::hidePopover:
      onWindow([&](sim::Safari& s, int w) { s.hidePopover(w); });
      break;
    case ActionKind::activate:
      if (auto process = applications.running(action.bundleIdentifier)) applications.activate(process->pid);
      break;
    case ActionKind::launch:
      // An identifier the scene does not describe launches nothing.
      if (const SceneBrowser* browser = world.scene.browser(action.bundleIdentifier)) launchBrowser(world, *browser);
      break;
    case ActionKind::quit:
      quitBrowser(world, action.bundleIdentifier);
      break;
    case ActionKind::click:
      input.click(action.point, action.mouseButton);
      break;
    case ActionKind::mouseDown:
      input.mouseDown(action.point, action.mouseButton);
      break;
    case ActionKind::mouseUp:
      input.mouseUp(action.point, action.mouseButton);
      break;
    case ActionKind::scroll:
      input.scroll(action.point);
      break;
    case ActionKind::key:
      input.key(action.key);
      break;
    case ActionKind::setDefault:
      setDefault(world, action);
      break;
    case ActionKind::setScripting:
      // Recorded whether or not the browser runs; a running one also takes the setting at once.
      world.scripting[action.bundleIdentifier] = action.scripting;
      if (auto* running = mac.service<sim::Browsers>().running(action.bundleIdentifier)) {
        running->scripting = action.scripting;
      }
      break;
    case ActionKind::grantAccessibility:
    case ActionKind::revokeAccessibility:
      mac.accessibilityTrusted = action.kind == ActionKind::grantAccessibility;
      break;
    case ActionKind::quitApplication:
      quitApplication(world);
      break;
    case ActionKind::launchApplication:
    case ActionKind::openApplication:
      // Opening the application while it runs reopens it; it is not started twice.
      openApplication(world);
      break;
    case ActionKind::answerAlert:
      mac.service<sim::Panels>().queueAlertAnswer(static_cast<int>(action.button));
      break;
    case ActionKind::clickControl:
      clickControl(world, action.control);
      break;
    case ActionKind::snapshot:
      // Returns directly so that a failed write reaches runTimeline; the other cases end in the
      // empty text below.
      return writeSnapshot(world, output, action.name);
  }
  return {};
}

// Keeps no position between calls: a second call on the same world would play the timeline from
// its first action again.
std::string runTimeline(SceneWorld& world, double until, const std::filesystem::path& output) {
  RunLoop& loop = world.mac.mainRunLoop();
  for (const auto& action : world.scene.timeline) {
    // Relies on the timeline being sorted by time, since the first action past `until` ends the
    // loop. With `until` 5 and actions at 1, 5 and 8, those at 1 and 5 run and the one at 8 does
    // not.
    if (action.at > until) break;
    // The loop catches up first, so the action meets the state of its own moment. Actions with
    // equal times run in list order.
    loop.runUntil(action.at);
    if (auto error = runAction(world, action, output); !error.empty()) return error;
  }
  // Covers the time after the last action, or the whole span if there was none. It is not reached
  // after an error, which leaves the clock at the failed action.
  loop.runUntil(until);
  return {};
}

}  // namespace host
