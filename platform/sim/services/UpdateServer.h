#pragma once
// The update checker's side of the simulated Mac: whether the application has an update checker
// at all, every update-feed request it made, and the checker's own schedule, which the host
// drives (runScheduledCheck).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/Processes.h"

namespace sim {

class Mac;

struct UpdateFeedRequest {
  pid_t pid = 0;
  std::string feedURL;
  bool userInitiated = false;
  std::vector<std::map<std::string, std::string>> parameters;
};

class UpdateServer {
 public:
  explicit UpdateServer(Mac& mac) : mac_(mac) {}

  // False: the application's next run finds no shared update checker.
  bool available = true;

  void recordRequest(UpdateFeedRequest request) { requests_.push_back(std::move(request)); }
  const std::vector<UpdateFeedRequest>& requests() const { return requests_; }

  // The running application's scheduled check; the checker registers it when it is made.
  void setScheduledCheck(pid_t pid, std::function<void()> check);
  // Runs the running application's scheduled check now; false when it has no update checker.
  bool runScheduledCheck();

 private:
  Mac& mac_;
  std::vector<UpdateFeedRequest> requests_;
  std::map<pid_t, std::function<void()>> scheduledChecks_;
};

}  // namespace sim
