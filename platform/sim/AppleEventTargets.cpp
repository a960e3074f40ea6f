/*
 * Keeps one Apple event handler per process id and passes events to it, either directly with the
 * answer returned or through the main run loop with the answer discarded.
 */
#include "platform/sim/AppleEventTargets.h"

#include "platform/foundation/RunLoop.h"
#include "platform/sim/Mac.h"

namespace sim {

void AppleEventTargets::setHandler(pid_t pid, AppleEventHandler handler) {
  handlers_[pid] = std::move(handler);
}

void AppleEventTargets::removeHandler(pid_t pid) { handlers_.erase(pid); }

std::optional<AppleEventAnswer> AppleEventTargets::deliver(
    pid_t pid, const NSAppleEventDescriptorRef& event) {
  // A handler stays registered after its process ends, so the process itself is checked first.
  if (!mac_.processes().find(pid)) return std::nullopt;
  auto it = handlers_.find(pid);
  if (it == handlers_.end()) return std::nullopt;
  // A copy: the handler may replace itself while it answers.
  auto handler = it->second;
  const auto started = std::chrono::steady_clock::now();
  // The time measured here is what the handler really used; the duration in its answer is not
  // waited for.
  auto answer = handler(event);
  answering += std::chrono::steady_clock::now() - started;
  ++answered;
  return answer;
}

void AppleEventTargets::post(pid_t pid, NSAppleEventDescriptorRef event) {
  // The process and its handler are looked up when the block runs, not when the event is posted.
  mac_.mainRunLoop().dispatchAsync([this, pid, event] {
    if (event) deliver(pid, event);
  });
}

}  // namespace sim
