/*
 * Turns a target description into an address descriptor, builds events with it, and delivers them
 * to a simulated process. The address is resolved in two steps: addressDescriptor makes the
 * descriptor, and send later matches the one stored in the event against the processes running
 * then. send works from the event alone and does not consult this object's own target. Simulated
 * waiting shows up as time added to the Mac's clock.
 */
#include "platform/applevents/AEMApplication.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/sim/AppleEventTargets.h"
#include "platform/sim/Mac.h"

namespace {

// Takes the first match in process-list order, so when several processes share a name or bundle,
// the earliest listed one is chosen.
std::optional<sim::pid_t> runningProcess(
    const std::function<bool(const sim::Process&)>& matches) {
  const auto& all = sim::Mac::current().processes().all();
  auto it = std::find_if(all.begin(), all.end(), [&](const auto& p) { return matches(*p); });
  if (it == all.end()) return std::nullopt;
  return (*it)->pid;
}

// Strips repeated slashes too but leaves a lone "/" intact.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The process an address descriptor names, when it runs.
std::optional<sim::pid_t> processForAddress(const NSAppleEventDescriptor& address) {
  switch (address.descriptorType()) {
    case typeKernelProcessID: {
      auto pid = address.int32Value();
      // The identifier is looked up in the list as well, so the address of a process that has quit
      // gives no target.
      return runningProcess([pid](const sim::Process& p) { return p.pid == pid; });
    }
    case typeApplicationBundleID: {
      auto bundleIdentifier = address.stringValue();
      if (!bundleIdentifier || bundleIdentifier->empty()) return std::nullopt;
      return runningProcess(
          [&](const sim::Process& p) { return p.bundleIdentifier == *bundleIdentifier; });
    }
    case typeApplicationURL: {
      auto url = NSURL::URLWithString(address.stringValue().value_or(""));
      // Only file URLs name a bundle; any other scheme, or text that does not parse, ends in no
      // target.
      auto path = url && url->isFileURL() ? url->path() : std::nullopt;
      if (!path) return std::nullopt;
      return runningProcess([&](const sim::Process& p) {
        // A process without a bundle path cannot match. Trimming both sides lets
        // "/Applications/A.app/" match "/Applications/A.app".
        return !p.bundlePath.empty() &&
               withoutTrailingSlash(p.bundlePath) == withoutTrailingSlash(*path);
      });
    }
    default: return std::nullopt;
  }
}

}  // namespace

AEMApplication::AEMApplication(ASTargetType targetType, ASValue targetData)
    : targetType_(targetType), targetData_(std::move(targetData)) {
  // Runs in the body because addressDescriptor reads both members set above. The types not listed
  // here keep a null fixedAddress_, which makes eventWithEventClass look them up anew.
  if (targetType_ == kASTargetBundleID || targetType_ == kASTargetURL ||
      targetType_ == kASTargetPID)
    fixedAddress_ = addressDescriptor();
}

std::shared_ptr<AEMApplication> AEMApplication::applicationWithTarget(ASTargetType targetType,
                                                                      const ASValue& targetData) {
  return std::make_shared<AEMApplication>(targetType, targetData);
}

NSAppleEventDescriptorRef AEMApplication::addressDescriptor() const {
  using Descriptor = NSAppleEventDescriptor;
  switch (targetType_) {
    case kASTargetCurrent: {
      auto self = sim::Mac::current().processes().thisApplication();
      return self ? Descriptor::descriptorWithProcessIdentifier(self->pid) : nullptr;
    }
    case kASTargetName: {
      // Names are looked up when the event is made, as the platform does.
      auto name = targetData_.text();
      if (!name) return nullptr;
      // The name becomes a process identifier here, so an event made before the application
      // restarts still points at the old run. When nothing by that name is running, the address is
      // null.
      auto pid = runningProcess([&](const sim::Process& p) { return p.name == *name; });
      return pid ? Descriptor::descriptorWithProcessIdentifier(*pid) : nullptr;
    }
    case kASTargetBundleID:
      // Made whether or not the application runs; send finds the process later, so the same
      // address still works after a relaunch.
      return targetData_.text() ? Descriptor::descriptorWithBundleIdentifier(*targetData_.text())
                                : nullptr;
    case kASTargetURL: {
      auto url = targetData_.url();
      return url ? Descriptor::descriptorWithApplicationURL(url->absoluteString()) : nullptr;
    }
    case kASTargetPID:
      return targetData_.integer() ? Descriptor::descriptorWithProcessIdentifier(
                                         static_cast<std::int32_t>(*targetData_.integer()))
                                   : nullptr;
    case kASTargetDescriptor: return targetData_.objectAs<NSAppleEventDescriptor>();
    default: return nullptr;
  }
}

NSAppleEventDescriptorRef AEMApplication::eventWithEventClass(AEEventClass eventClass,
                                                              AEEventID eventID) const {
  return NSAppleEventDescriptor::appleEventWithEventClass(
      eventClass, eventID, fixedAddress_ ? fixedAddress_ : addressDescriptor());
}

AEMReply AEMApplication::send(const NSAppleEventDescriptorRef& event, double timeout) const {
  // An event without an address counts as a missing process, just like an address that matches
  // nothing.
  if (!event || !event->targetDescriptor()) return {nullptr, procNotFound};
  auto pid = processForAddress(*event->targetDescriptor());
  if (!pid) return {nullptr, procNotFound};
  auto& mac = sim::Mac::current();
  // Delivery comes before the time-out check, so the target has been handed even an event that is
  // then reported as timed out.
  auto answer = mac.service<sim::AppleEventTargets>().deliver(*pid, event);
  if (!answer) return {nullptr, errAEEventNotHandled};
  // With a timeout of 120, an answer taking 200 moves the clock by 120 and fails, while one taking
  // 5 moves it by 5. An answer taking exactly 120 still counts as in time.
  if (answer->hangs || answer->duration > timeout) {
    mac.clock().advanceBy(timeout);
    return {nullptr, errAETimeout};
  }
  mac.clock().advanceBy(answer->duration);
  if (!answer->reply) return {nullptr, errAEEventNotHandled};
  if (auto error = answer->reply->paramDescriptorForKeyword(keyErrorNumber)) {
    // The reply is returned along with its error number, so the caller can read further details
    // from it. An explicit 0 counts as success.
    if (error->int32Value() != 0) return {answer->reply, error->int32Value()};
  }
  return {answer->reply, 0};
}
