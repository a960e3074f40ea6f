#pragma once
// Who answers Apple events on the simulated Mac: one handler per process (the simulated Safari's
// scripting, this application's event-handler table). A handler says what it replies and how
// long it takes; the sender decides what a slow answer means.

#include <chrono>
#include <functional>
#include <optional>
#include <unordered_map>

#include "platform/applevents/NSAppleEventDescriptor.h"
#include "platform/sim/Processes.h"

namespace sim {

class Mac;

struct AppleEventAnswer {
  // The reply's parameters ("----" for the result, "errn" for an error); null for no reply.
  NSAppleEventDescriptorRef reply;
  double duration = 0;  // seconds the target takes to answer
  bool hangs = false;   // it never answers
};

using AppleEventHandler =
    std::function<AppleEventAnswer(const NSAppleEventDescriptorRef& event)>;

class AppleEventTargets {
 public:
  explicit AppleEventTargets(Mac& mac) : mac_(mac) {}

  void setHandler(pid_t pid, AppleEventHandler handler);
  void removeHandler(pid_t pid);

  // Hands the event to the running process's handler now; nothing when the process is not
  // running or has no handler.
  std::optional<AppleEventAnswer> deliver(pid_t pid, const NSAppleEventDescriptorRef& event);
  // Time spent in `deliver`, so a benchmark can tell the answering apart from its sender, and
  // the number of deliveries it covers (each reads the clock twice).
  std::chrono::nanoseconds answering{0};
  std::size_t answered = 0;
  // An incoming event (the user opens the application again): delivered on the main run loop.
  void post(pid_t pid, NSAppleEventDescriptorRef event);

 private:
  Mac& mac_;
  std::unordered_map<pid_t, AppleEventHandler> handlers_;
};

}  // namespace sim
