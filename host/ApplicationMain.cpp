#include "host/ApplicationMain.h"

#include "app/AppDelegate.h"
#include "app/PreferencesViewController.h"
#include "app/PreferencesWindowController.h"
#include "overlay/OverlayViewController.h"
#include "overlay/OverlayWindow.h"
#include "platform/appkit/InterfaceClasses.h"
#include "platform/appkit/NSApplicationMain.h"

void registerApplicationClasses() {
  registerInterfaceClass<AppDelegate>("AppDelegate");
  registerInterfaceClass<PreferencesWindowController>("PreferencesWindowController");
  registerInterfaceClass<PreferencesViewController>("PreferencesViewController");
  registerInterfaceClass<OverlayWindow>("OverlayWindow");
  registerInterfaceClass<OverlayViewController>("OverlayViewController");
}

int applicationMain(int argc, const char** argv) {
  registerApplicationClasses();
  // How the run ended is the process's exit status; this function has nothing to add to it.
  NSApplicationMain(argc, argv);
  return 0;
}
