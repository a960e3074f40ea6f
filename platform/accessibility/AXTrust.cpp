/*
 * Answers from the permission flag of the current simulated Mac; a missing prompt option counts as
 * false, and showing the prompt still leaves this call's answer false.
 */
#include "platform/accessibility/AXTrust.h"

#include "platform/sim/Mac.h"

bool AXIsProcessTrustedWithOptions(const std::map<std::string, bool, std::less<>>& options) {
  auto& mac = sim::Mac::current();
  if (mac.accessibilityTrusted) return true;
  auto prompt = options.find(kAXTrustedCheckOptionPrompt);
  if (prompt != options.end() && prompt->second) {
    auto application = mac.processes().thisApplication();
    mac.note("accessibility prompt shown for " +
             (application ? application->name : std::string("?")));
  }
  return false;
}
