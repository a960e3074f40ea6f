#include "host/ApplicationMain.h"

#include "app/AppDelegate.h"
#include "platform/appkit/InterfaceClasses.h"
#include "platform/appkit/NSApplicationMain.h"

namespace {

// Every class "Main" names by a name of this application's own.
void registerApplicationClasses() {
  registerInterfaceClass<AppDelegate>("AppDelegate");
}

}  // namespace

int applicationMain(int argc, const char** argv) {
  registerApplicationClasses();
  return NSApplicationMain(argc, argv);
}
