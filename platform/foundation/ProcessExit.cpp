/*
 * Ends the running application's simulated process: the status is recorded and noted, its windows
 * are hidden, and termination comes last. Windows are matched by the process's pid, so other
 * applications keep theirs. With no running application the call does nothing at all.
 */
#include "platform/foundation/ProcessExit.h"

#include <string>

#include "platform/sim/ApplicationRuns.h"
#include "platform/sim/Mac.h"
#include "platform/sim/windowserver/WindowServer.h"

void exitProcess(int status) {
  auto& mac = sim::Mac::current();
  auto application = mac.processes().thisApplication();
  if (!application) return;
  mac.service<sim::ApplicationRuns>().exited(application->pid, status);
  mac.note(application->name + " [" + std::to_string(application->pid) + "] exited with status " +
           std::to_string(status));
  // A dead process's windows leave the screen at once, whoever still holds them.
  auto& server = mac.service<sim::WindowServer>();
  for (const auto* window : server.windowsFrontToBack()) {
    if (window->owner == application->pid) server.window(window->windowNumber)->visible = false;
  }
  application->exiting = true;
  mac.processes().terminate(application->pid);
}
