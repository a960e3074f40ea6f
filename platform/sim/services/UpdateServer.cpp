/*
 * Keeps one scheduled check per process and runs the current application's on demand.
 */
#include "platform/sim/services/UpdateServer.h"

#include "platform/sim/Mac.h"

namespace sim {

// Registering again for the same pid replaces the earlier check.
void UpdateServer::setScheduledCheck(pid_t pid, std::function<void()> check) {
  scheduledChecks_[pid] = std::move(check);
}

bool UpdateServer::runScheduledCheck() {
  auto application = mac_.processes().thisApplication();
  if (!application) return false;
  auto it = scheduledChecks_.find(application->pid);
  if (it == scheduledChecks_.end()) return false;
  auto check = it->second;  // the check may register anew
  check();
  return true;
}

}  // namespace sim
