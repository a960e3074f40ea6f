#pragma once
// The application main function. It makes the application object, takes its activation policy
// from the bundle's information ("LSUIElement" true: accessory), loads the main interface file
// that the information names ("NSMainStoryboardFile") and runs the launch order: the delegate's
// `applicationWillFinishLaunching`, the launch's own open event ("aevt"/"oapp") to the handlers
// installed by then, `applicationDidFinishLaunching`. It returns 0 once launched; whoever hosts
// the simulated Mac then drives the main run loop. When the application ends itself during the
// launch, it returns that exit status; a main interface file that cannot be loaded ends the
// application with status 1.

int NSApplicationMain(int argc, const char** argv);
