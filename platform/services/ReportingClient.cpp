/*
 * Keeps one process-wide record of whether reporting has started and with which services, and
 * passes starts and events to the simulated Mac's usage reports. Starting first decides whether
 * later events are marked as sent by the client, but events are recorded either way.
 */
#include "platform/services/ReportingClient.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/sim/Mac.h"
#include "platform/sim/services/UsageReports.h"

namespace {

struct ReportingStateTag;

struct ReportingState {
  bool started = false;
  ReportingServices services;
};

ReportingState& state() {
  return processWide<ReportingStateTag>([] { return ReportingState(); });
}

// Gives 0 when the simulated Mac has no process for this application.
sim::pid_t applicationPid(sim::Mac& mac) {
  auto application = mac.processes().thisApplication();
  return application ? application->pid : 0;
}

}  // namespace

void ReportingClient::start(ReportingServices services) {
  auto& current = state();
  // A second start changes nothing, so the services of the first successful one stay in force.
  if (current.started) return;
  auto& mac = sim::Mac::current();
  const PropertyList* key = NSBundle::mainBundle()->objectForInfoDictionaryKey("ReportingClientApplicationKey");
  if (!key || !key->string() || key->string()->empty()) {
    // Without its key the client has nowhere to report to, so it stays off.
    mac.note("reporting client not started: the bundle information has no application key");
    return;
  }
  // Set only once the key is known to be usable, so a start that failed can be tried again.
  current.started = true;
  current.services = services;
  mac.service<sim::UsageReports>().recordStart({applicationPid(mac), *key->string(), services});
}

bool ReportingClient::isStarted() { return state().started; }

void ReportingClient::logUsageEvent(const std::string& name,
                                    const std::optional<UsageEventAttributes>& attributes) {
  const auto& current = state();
  auto& mac = sim::Mac::current();
  // The last field is true only after a start that enabled usageEvents; otherwise the event is
  // still recorded, with false.
  mac.service<sim::UsageReports>().recordEvent(
      {applicationPid(mac), name, attributes, current.started && current.services.usageEvents});
}
