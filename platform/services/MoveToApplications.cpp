/*
 * Asks at start-up whether to move the bundle, and does nothing when it already sits below an
 * Applications folder. Declining or a failed move returns to the caller and the run goes on; a
 * successful move queues the exit on the main queue.
 */
#include "platform/services/MoveToApplications.h"

#include <string>

#include "platform/appkit/NSAlert.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/sim/services/ApplicationMoves.h"
#include "platform/sim/Mac.h"

namespace {

// Callers pass the folder with its closing slash, so "/ApplicationsOld/A.app" does not count as
// inside "/Applications/". The folder itself does not count either, but deeper subfolders do.
bool isInside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

std::string lastComponent(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void moveToApplicationsFolderIfNecessary() {
  auto& mac = sim::Mac::current();
  auto bundle = NSBundle::mainBundle();
  const std::string& path = bundle->bundlePath();
  if (isInside(path, "/Applications/") || isInside(path, mac.homeDirectory() + "/Applications/")) return;

  std::string name = lastComponent(path);
  // The bundle's file name stays as the fallback when the key is absent or holds no string.
  if (const PropertyList* bundleName = bundle->objectForInfoDictionaryKey("CFBundleName");
      bundleName && bundleName->string()) {
    name = *bundleName->string();
  }
  std::string informative = name + " can move itself to the Applications folder if you like.";
  if (isInside(path, "/Volumes/")) {
    informative +=
        "\nThis application may not function properly when run from a disk image, and in particular "
        "cannot launch automatically after a reboot.";
  }

  NSAlert alert;
  alert.setMessageText("Move to Applications folder?");
  alert.setInformativeText(informative);
  alert.addButtonWithTitle("Move to Applications Folder");
  alert.addButtonWithTitle("Do Not Move");
  // The first button added is the one that agrees; any other result leaves the bundle where it is.
  if (alert.runModal() != NSAlertFirstButtonReturn) return;

  // Built from the name on disk, not from CFBundleName, which is only for the message.
  const std::string destination = "/Applications/" + lastComponent(path);
  if (!mac.service<sim::ApplicationMoves>().move(path, destination)) {
    NSAlert failure;
    failure.setMessageText("Could not move to Applications folder");
    failure.runModal();
    return;
  }
  // The moved copy is started anew by whoever relaunches it; this run ends once the call that
  // runs the prompt has returned, so nothing of the ending run is cut off half-way.
  DispatchQueue::main().async([] { exitProcess(0); });
}
