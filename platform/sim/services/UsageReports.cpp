/*
 * Tallies usage events by name for the whole run while keeping only the latest ones whole.
 */
#include "platform/sim/services/UsageReports.h"

namespace sim {

void UsageReports::recordEvent(UsageEventReport event) {
  // A new name starts at zero. Counting comes before the move below, which empties the event.
  auto& counts = counts_[event.name];
  ++counts.logged;
  if (event.delivered) ++counts.delivered;
  events_.push_back(std::move(event));
  if (events_.size() > kKeptEvents) events_.pop_front();
}

std::size_t UsageReports::loggedCount(const std::string& name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second.logged;
}

std::size_t UsageReports::deliveredCount(const std::string& name) const {
  auto it = counts_.find(name);
  return it == counts_.end() ? 0 : it->second.delivered;
}

// Searches only the kept events, so it can return fewer than deliveredCount().
std::vector<UsageEventReport> UsageReports::delivered(const std::string& name) const {
  std::vector<UsageEventReport> result;
  for (const auto& event : events_) {
    if (event.delivered && event.name == name) result.push_back(event);
  }
  return result;
}

}  // namespace sim
