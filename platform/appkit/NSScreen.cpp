/*
 * Lists the simulated Mac's screens, making new objects from their frames at each call.
 */
#include "platform/appkit/NSScreen.h"

#include "platform/sim/Mac.h"

std::vector<std::shared_ptr<NSScreen>> NSScreen::screens() {
  std::vector<std::shared_ptr<NSScreen>> result;
  for (const auto& frame : sim::Mac::current().screens)
    result.push_back(std::make_shared<NSScreen>(frame));
  return result;
}
