#pragma once
// The processes of the simulated Mac. This application is one of them: its process-wide state
// lives in its entry and ends with it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/ProcessState.h"

namespace sim {

using pid_t = int;

struct Process {
  pid_t pid = 0;
  std::string name;
  std::string bundleIdentifier;  // may be empty: not every process has one
  std::string bundlePath;        // macOS path of the bundle folder, or empty
  bool isThisApplication = false;
  // Ended through `exit`: the platform runs no teardown then, so what teardown would still write
  // (user defaults) never reaches the disk.
  bool exiting = false;
  ProcessState state;
};

class Mac;

enum class ProcessChange { launched, terminated };

class Processes {
 public:
  explicit Processes(Mac&) {}

  std::shared_ptr<Process> launch(std::string name, std::string bundleIdentifier,
                                  std::string bundlePath, bool isThisApplication = false);
  // Removes the process; its process-wide state is released.
  void terminate(pid_t pid);

  std::shared_ptr<Process> find(pid_t pid) const;
  const std::vector<std::shared_ptr<Process>>& all() const { return processes_; }

  // The running instance of this application, or null.
  std::shared_ptr<Process> thisApplication() const;

  // Told after the running list changed (the workspace, the accessibility server, Safari's
  // models listen). Listening ends when the returned token is dropped.
  using Listener = std::function<void(ProcessChange, const std::shared_ptr<Process>&)>;
  std::shared_ptr<void> listen(Listener listener);

 private:
  void tell(ProcessChange change, const std::shared_ptr<Process>& process);

  std::vector<std::shared_ptr<Process>> processes_;
  std::vector<std::weak_ptr<Listener>> listeners_;
  pid_t nextPid_ = 300;
};

}  // namespace sim
