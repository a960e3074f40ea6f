/*
 * Answers questions about running and installed applications from the current simulated Mac, and
 * turns its process changes into workspace notifications. The queries read the Mac afresh on each
 * call and wrap what they find in new NSRunningApplication objects. The constructor registers a
 * process listener, which queues a post on the main run loop for each change it hears of.
 */
#include "platform/appkit/NSWorkspace.h"

#include "platform/foundation/NSURL.h"
#include "platform/foundation/ProcessWide.h"
#include "platform/foundation/RunLoop.h"
#include "platform/sim/Applications.h"
#include "platform/sim/Mac.h"

namespace {

struct SharedWorkspaceTag;

std::shared_ptr<NSRunningApplication> runningApplication(const sim::Process& process) {
  return std::make_shared<NSRunningApplication>(process.pid, process.name, process.bundleIdentifier,
                                                process.bundlePath);
}

}  // namespace

NSWorkspace::NSWorkspace() {
  auto& mac = sim::Mac::current();
  auto application = mac.processes().thisApplication();
  // Remembers which run of the application created this workspace; 0 stands for none.
  const sim::pid_t self = application ? application->pid : 0;
  // The token is held for as long as the workspace exists.
  processToken_ =
      mac.processes().listen([&mac, self](sim::ProcessChange change, const auto& process) {
        const auto& name = change == sim::ProcessChange::launched
                               ? NSWorkspaceDidLaunchApplicationNotification
                               : NSWorkspaceDidTerminateApplicationNotification;
        // Announced from the main queue, once the running list shows the change, and only to the
        // run of the application that is listening.
        mac.mainRunLoop().dispatchAsync([&mac, self, name, app = runningApplication(*process)] {
          // Checked when the queued block runs, not when the change happens, because the
          // application may have quit or been started again in between. The block owns copies of
          // the name and of the application object, so it needs nothing from the process record by
          // then.
          auto current = mac.processes().thisApplication();
          if (!current || current->pid != self) return;
          workspaceNotificationCenter().postNotificationName(name, nullptr, app);
        });
      });
}

NSWorkspace& NSWorkspace::sharedWorkspace() {
  return *processWide<SharedWorkspaceTag>([] { return std::make_shared<NSWorkspace>(); });
}

std::shared_ptr<NSRunningApplication> NSWorkspace::frontmostApplication() const {
  auto& mac = sim::Mac::current();
  auto pid = mac.service<sim::Applications>().frontmost();
  // A frontmost identifier whose process is no longer listed gives null, just as having none does.
  auto process = pid ? mac.processes().find(*pid) : nullptr;
  return process ? runningApplication(*process) : nullptr;
}

std::vector<std::shared_ptr<NSRunningApplication>> NSWorkspace::runningApplications() const {
  std::vector<std::shared_ptr<NSRunningApplication>> result;
  for (const auto& process : sim::Mac::current().processes().all())
    result.push_back(runningApplication(*process));
  return result;
}

std::shared_ptr<NSURL> NSWorkspace::URLForApplicationWithBundleIdentifier(
    std::string_view bundleIdentifier) const {
  const auto* bundle = sim::Mac::current().service<sim::Applications>().installed(bundleIdentifier);
  if (!bundle) return nullptr;
  return NSURL::fileURLWithPath(bundle->path, true);
}

bool NSWorkspace::openURL(const NSURL& url) {
  sim::Mac::current().note("opened URL " + url.absoluteString());
  return true;
}

NSNotificationCenter& NSWorkspace::notificationCenter() const {
  return workspaceNotificationCenter();
}
