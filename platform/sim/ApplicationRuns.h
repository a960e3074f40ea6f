#pragma once
// Every run of this application on the simulated Mac: its process and, once it ended by itself,
// its exit status.

#include <optional>
#include <vector>

#include "platform/sim/Processes.h"

namespace sim {

class Mac;

struct ApplicationRun {
  pid_t pid = 0;
  std::optional<int> exitStatus;  // nothing while it runs, or when it ended without exiting
};

class ApplicationRuns {
 public:
  explicit ApplicationRuns(Mac&) {}

  void started(pid_t pid) { runs_.push_back({pid, std::nullopt}); }
  void exited(pid_t pid, int status);
  const std::vector<ApplicationRun>& runs() const { return runs_; }

 private:
  std::vector<ApplicationRun> runs_;
};

}  // namespace sim
