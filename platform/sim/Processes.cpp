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
  tell(ProcessChange::launched, process);
  return process;
}

void Processes::terminate(pid_t pid) {
  auto process = find(pid);
  if (!process) return;
  // Its process-wide state goes while the process is still listed: that state's teardown may
  // still reach the platform, which finds the process through the list.
  process->state.releaseAll();
  std::erase_if(processes_, [pid](const auto& p) { return p->pid == pid; });
  tell(ProcessChange::terminated, process);
}

std::shared_ptr<void> Processes::listen(Listener listener) {
  auto token = std::make_shared<Listener>(std::move(listener));
  listeners_.push_back(token);
  return token;
}

void Processes::tell(ProcessChange change, const std::shared_ptr<Process>& process) {
  std::erase_if(listeners_, [](const auto& l) { return l.expired(); });
  // A listener may launch or end processes, or listen anew: walk a copy.
  auto listeners = listeners_;
  for (const auto& weak : listeners) {
    if (auto listener = weak.lock()) (*listener)(change, process);
  }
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
