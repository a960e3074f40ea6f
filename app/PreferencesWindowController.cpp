#include "app/PreferencesWindowController.h"

#include <string>

#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSColor.h"

const NSNotificationName& PreferencesWindowController::didInteractNotification() {
  static const NSNotificationName name = "PreferencesWindowController.didInteractNotification";
  return name;
}

void PreferencesWindowController::windowDidLoad() {
  NSWindowController::windowDidLoad();
  // The window is already loaded here; asking for it again does not load it twice.
  auto window = this->window();
  if (!window) return;
  window->setBackgroundColor(NSColor::whiteColor());
  window->setTitleVisibility(NSWindowTitleHidden);
  window->setTitlebarAppearsTransparent(true);
  window->setMovableByWindowBackground(true);
  // Only the close button stays: the window has nothing to miniaturise or zoom.
  if (auto button = window->standardWindowButton(NSWindowMiniaturizeButton)) button->setHidden(true);
  if (auto button = window->standardWindowButton(NSWindowZoomButton)) button->setHidden(true);
}

void PreferencesWindowController::windowDidBecomeKey(const NSNotification&) {
  NSApplication::sharedApplication()->setActivationPolicy(NSApplicationActivationPolicyRegular);
  postDidInteract();
}

void PreferencesWindowController::windowDidResignKey(const NSNotification&) {
  // The Dock icon and menu bar stay while the window is open behind other windows.
  postDidInteract();
}

void PreferencesWindowController::windowWillClose(const NSNotification&) {
  NSApplication::sharedApplication()->setActivationPolicy(NSApplicationActivationPolicyAccessory);
  postDidInteract();
}

void PreferencesWindowController::postDidInteract() {
  NSNotificationCenter::defaultCenter().postNotificationName(didInteractNotification(), shared_from_this());
}
