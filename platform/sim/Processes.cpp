#include "platform/sim/Processes.h"

#include <algorithm>

namespace sim {

std::shared_ptr<Process> Processes::launch(std::string name, std::string bundleIdentifier,
                                           std::string bundlePath, bool isThisApplication) {
  auto process = std::make_shared<Process>();
  process->pid = nextPid_++;
  process->name = std::move(name);
  process->bundleIdentifier = std::move(bundleIdentifier);
  process->bundlePath = std::move(bundlePath);
  process->isThisApplication = isThisApplication;
  processes_.push_back(process);
  return process;
}

void Processes::terminate(pid_t pid) {
  // Its process-wide state goes while the process is still listed: that state's teardown may
  // still reach the platform, which finds the process through the list.
  if (auto process = find(pid)) process->state.releaseAll();
  std::erase_if(processes_, [pid](const auto& p) { return p->pid == pid; });
}

std::shared_ptr<Process> Processes::find(pid_t pid) const {
  auto it = std::find_if(processes_.begin(), processes_.end(),
                         [pid](const auto& p) { return p->pid == pid; });
  return it == processes_.end() ? nullptr : *it;
}

std::shared_ptr<Process> Processes::thisApplication() const {
  auto it = std::find_if(processes_.begin(), processes_.end(),
                         [](const auto& p) { return p->isThisApplication; });
  return it == processes_.end() ? nullptr : *it;
}

}  // namespace sim
