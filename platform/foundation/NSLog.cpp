/*
 * Hands each message, with the application it comes from, to the simulated Mac's log.
 */
#include "platform/foundation/NSLog.h"

#include "platform/sim/Mac.h"
#include "platform/sim/SystemLog.h"

void NSLog(NSLogFormat, std::string_view message) {
  auto& mac = sim::Mac::current();
  auto application = mac.processes().thisApplication();
  mac.service<sim::SystemLog>().write(application.get(), message);
}
