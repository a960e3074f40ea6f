#pragma once
// The crash and usage reporting client. Started once per run with the services it should
// provide; the application key comes from the bundle information ("ReportingClientApplicationKey").
// Usage events may be logged whether or not the client was started: one that was not started
// drops them without effect. In the simulated Mac the reports land in sim::UsageReports.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

// An attribute is a text or a number.
using UsageEventAttributeValue = std::variant<std::string, std::int64_t>;
using UsageEventAttributes = std::map<std::string, UsageEventAttributeValue>;

struct ReportingServices {
  bool crashReporting = false;
  bool usageEvents = false;
};

class ReportingClient {
 public:
  // Starts the client for this run of the application; a second start changes nothing.
  static void start(ReportingServices services);
  static bool isStarted();

  // Logs a usage event; dropped unless the client was started with usage events.
  static void logUsageEvent(const std::string& name,
                            const std::optional<UsageEventAttributes>& attributes = std::nullopt);
};
