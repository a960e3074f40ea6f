#pragma once
// The reporting client's side of the simulated Mac: every start of the client and every usage
// event the application logged, with whether the client took it (a client that was not started
// with usage events drops it).

#include <optional>
#include <string>
#include <vector>

#include "platform/services/ReportingClient.h"
#include "platform/sim/Processes.h"

namespace sim {

class Mac;

struct ReportingStart {
  pid_t pid = 0;
  std::string applicationKey;
  ReportingServices services;
};

struct UsageEventReport {
  pid_t pid = 0;
  std::string name;
  std::optional<UsageEventAttributes> attributes;
  bool delivered = false;  // false: dropped by a client that was not started
};

class UsageReports {
 public:
  explicit UsageReports(Mac&) {}

  void recordStart(ReportingStart start) { starts_.push_back(std::move(start)); }
  void recordEvent(UsageEventReport event) { events_.push_back(std::move(event)); }

  const std::vector<ReportingStart>& starts() const { return starts_; }
  // Every event logged, delivered or dropped, in order.
  const std::vector<UsageEventReport>& events() const { return events_; }
  // The events the client took, with this name.
  std::vector<UsageEventReport> delivered(const std::string& name) const;

 private:
  std::vector<ReportingStart> starts_;
  std::vector<UsageEventReport> events_;
};

}  // namespace sim
