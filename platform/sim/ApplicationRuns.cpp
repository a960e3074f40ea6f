/*
 * Stores an exit status on matching runs; an unknown id changes nothing.
 */
#include "platform/sim/ApplicationRuns.h"

namespace sim {

void ApplicationRuns::exited(pid_t pid, int status) {
  for (auto& run : runs_) {
    if (run.pid == pid) run.exitStatus = status;
  }
}

}  // namespace sim
