/*
 * Presents the simulated Mac's processes as application objects. The factories copy pid, name,
 * identifier and bundle path out of the process list, so these stay fixed, while the active and
 * terminated states are looked up by pid at each call. An empty string stands for an absent value,
 * which the accessors turn into nothing or null.
 */
#include "platform/appkit/NSRunningApplication.h"

#include "platform/foundation/NSURL.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"

NSRunningApplication::NSRunningApplication(pid_t pid, std::string name,
                                           std::string bundleIdentifier, std::string bundlePath)
    : pid_(pid),
      name_(std::move(name)),
      bundleIdentifier_(std::move(bundleIdentifier)),
      bundlePath_(std::move(bundlePath)) {}

// Makes a new object at each call, so two results are different objects with the same pid; null
// when the Mac has no process for this application.
std::shared_ptr<NSRunningApplication> NSRunningApplication::currentApplication() {
  auto process = sim::Mac::current().processes().thisApplication();
  if (!process) return nullptr;
  return std::make_shared<NSRunningApplication>(process->pid, process->name,
                                                process->bundleIdentifier, process->bundlePath);
}

std::vector<std::shared_ptr<NSRunningApplication>>
NSRunningApplication::runningApplicationsWithBundleIdentifier(std::string_view bundleIdentifier) {
  std::vector<std::shared_ptr<NSRunningApplication>> result;
  // Processes without an identifier hold an empty string, so an empty query would otherwise match
  // all of them.
  if (bundleIdentifier.empty()) return result;
  for (const auto& process : sim::Mac::current().processes().all()) {
    if (process->bundleIdentifier == bundleIdentifier)
      result.push_back(std::make_shared<NSRunningApplication>(
          process->pid, process->name, process->bundleIdentifier, process->bundlePath));
  }
  return result;
}

std::optional<std::string> NSRunningApplication::bundleIdentifier() const {
  if (bundleIdentifier_.empty()) return std::nullopt;
  return bundleIdentifier_;
}

std::optional<std::string> NSRunningApplication::localizedName() const {
  if (name_.empty()) return std::nullopt;
  return name_;
}

std::shared_ptr<NSURL> NSRunningApplication::bundleURL() const {
  if (bundlePath_.empty()) return nullptr;
  // The flag marks the path as a folder, which gives the URL its closing slash.
  return NSURL::fileURLWithPath(bundlePath_, true);
}

bool NSRunningApplication::isActive() const {
  return sim::Mac::current().service<sim::Applications>().isActive(pid_);
}

bool NSRunningApplication::isTerminated() const {
  return !sim::Mac::current().processes().find(pid_);
}

bool NSRunningApplication::activateWithOptions(NSApplicationActivationOptions) {
  // Checking first keeps the pid of an application that has quit from being activated. The options
  // make no difference to the result.
  if (isTerminated()) return false;
  sim::Mac::current().service<sim::Applications>().activate(pid_);
  return true;
}

std::string NSRunningApplication::description() const {
  return "<NSRunningApplication: pid=" + std::to_string(pid_) + " " +
         (bundleIdentifier_.empty() ? std::string("(null)") : bundleIdentifier_) + ">";
}
