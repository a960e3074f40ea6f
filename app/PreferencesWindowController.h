#pragma once
// The preferences window's controller: styles the window once it is loaded, makes the
// application a regular one (Dock icon, menu bar) while the window is key and an accessory one
// again when it closes, and announces every interaction with the window.

#include "platform/appkit/NSWindow.h"
#include "platform/appkit/NSWindowController.h"
#include "platform/foundation/NSNotificationCenter.h"

class PreferencesWindowController : public NSWindowController, public NSWindowDelegate {
 public:
  // "PreferencesWindowController.didInteractNotification", posted on the default centre with the
  // controller as object whenever the window becomes key, resigns key or closes. Made once per
  // run of the application.
  static const NSNotificationName& didInteractNotification();

  void windowDidLoad() override;

  void windowDidBecomeKey(const NSNotification& notification) override;
  void windowDidResignKey(const NSNotification& notification) override;
  void windowWillClose(const NSNotification& notification) override;

 private:
  void postDidInteract();
};
