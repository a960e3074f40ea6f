#pragma once
// The reporting client's side of the simulated Mac: every start of the client and the usage
// events the application logged, with whether the client took it (a client that was not started
// with usage events drops it). A run may last days on the simulated clock, with a timer logging
// an event every quarter of an hour: the events are counted by name, and only the latest are kept.

#include <cstddef>
#include <deque>
#include <map>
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
  // How many of the latest events are kept whole.
  static constexpr std::size_t kKeptEvents = 1000;

  explicit UsageReports(Mac&) {}

  void recordStart(ReportingStart start) { starts_.push_back(std::move(start)); }
  void recordEvent(UsageEventReport event);

  const std::vector<ReportingStart>& starts() const { return starts_; }
  // The latest events logged (up to kKeptEvents), delivered or dropped, in order.
  const std::deque<UsageEventReport>& events() const { return events_; }
  // The kept events the client took, with this name.
  std::vector<UsageEventReport> delivered(const std::string& name) const;
  // How many events with this name were logged over the whole run, and how many of them the
  // client took.
  std::size_t loggedCount(const std::string& name) const;
  std::size_t deliveredCount(const std::string& name) const;

 private:
  struct Counts {
    std::size_t logged = 0;
    std::size_t delivered = 0;
  };
  std::vector<ReportingStart> starts_;
  std::deque<UsageEventReport> events_;
  std::map<std::string, Counts, std::less<>> counts_;
};

}  // namespace sim
