#include "platform/sim/services/UsageReports.h"

namespace sim {

std::vector<UsageEventReport> UsageReports::delivered(const std::string& name) const {
  std::vector<UsageEventReport> result;
  for (const auto& event : events_) {
    if (event.delivered && event.name == name) result.push_back(event);
  }
  return result;
}

}  // namespace sim
