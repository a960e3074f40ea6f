/*
 * Installs bundles on the simulated disk, starts and quits their processes, and tracks the
 * frontmost and the active application. Launching goes from the bundle list to the process table,
 * and Safari flavours are then attached to their browser model. Changes of the active application
 * go through one private method that posts accessibility notifications and then tells the
 * listeners. Termination is handled apart from that, in the process listener set up by the
 * constructor.
 */
#include "platform/sim/Applications.h"

#include <algorithm>

#include "platform/foundation/PropertyList.h"
#include "platform/sim/AccessibilityServer.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/Safari.h"

namespace sim {

namespace {

std::string infoPlist(const ApplicationBundle& bundle) {
  PropertyList::Dictionary info{{"CFBundleIdentifier", bundle.bundleIdentifier},
                                {"CFBundleName", bundle.name},
                                {"CFBundleShortVersionString", bundle.version},
                                {"CFBundlePackageType", "APPL"}};
  return NSPropertyListSerialization::dataWithPropertyList(info, NSPropertyListXMLFormat_v1_0)
      .value_or(std::string());
}

}  // namespace

Applications::Applications(Mac& mac) : mac_(mac) {
  // The accessibility server must outlive this service: quitting posts nothing, but
  // activation does.
  mac.service<AccessibilityServer>();
  // Termination clears the active process here and not through setActive, so listeners hear of the
  // change but no accessibility notification is posted for the ended process. Listeners get the
  // old id and an empty one.
  processToken_ = mac.processes().listen([this](ProcessChange change, const auto& process) {
    if (change != ProcessChange::terminated) return;
    if (frontmost_ == process->pid) frontmost_.reset();
    if (active_ == process->pid) {
      auto previous = active_;
      active_.reset();
      auto listeners = activationListeners_;
      for (const auto& weak : listeners) {
        if (auto listener = weak.lock()) (*listener)(previous, std::nullopt);
      }
    }
  });
}

void Applications::install(ApplicationBundle bundle) {
  mac_.disk().createDirectories(bundle.path + "/Contents/MacOS");
  mac_.disk().writeFileAtomically(bundle.path + "/Contents/Info.plist", infoPlist(bundle));
  // The old entry goes before the new one is added, so an identifier is listed at most once. The
  // comparison needs the bundle intact, hence the move comes last.
  std::erase_if(bundles_, [&](const ApplicationBundle& b) {
    return b.bundleIdentifier == bundle.bundleIdentifier;
  });
  bundles_.push_back(std::move(bundle));
}

// The pointer leads into the bundle list and may become invalid at the next install.
const ApplicationBundle* Applications::installed(std::string_view bundleIdentifier) const {
  auto it = std::find_if(bundles_.begin(), bundles_.end(), [&](const ApplicationBundle& b) {
    return b.bundleIdentifier == bundleIdentifier;
  });
  return it == bundles_.end() ? nullptr : &*it;
}

std::shared_ptr<Process> Applications::launch(std::string_view bundleIdentifier) {
  const ApplicationBundle* bundle = installed(bundleIdentifier);
  if (!bundle) return nullptr;
  // As the system does: an application that runs already is not started twice.
  if (auto process = running(bundleIdentifier)) return process;
  auto process = mac_.processes().launch(bundle->name, bundle->bundleIdentifier, bundle->path);
  // Reached only for a process started just now; one that was already running returned earlier and
  // is not attached a second time.
  if (isSafariBundleIdentifier(bundleIdentifier)) mac_.service<Browsers>().attach(process);
  return process;
}

std::shared_ptr<Process> Applications::launchProcess(std::string name, std::string bundleIdentifier,
                                                     std::string bundlePath) {
  return mac_.processes().launch(std::move(name), std::move(bundleIdentifier),
                                 std::move(bundlePath));
}

std::shared_ptr<Process> Applications::running(std::string_view bundleIdentifier) const {
  for (const auto& process : mac_.processes().all()) {
    // An empty identifier matches nothing; otherwise a search for it would find a process launched
    // without one.
    if (!bundleIdentifier.empty() && process->bundleIdentifier == bundleIdentifier) return process;
  }
  return nullptr;
}

void Applications::quit(pid_t pid) { mac_.processes().terminate(pid); }

// Frontmost is set before the active change is announced, so a listener that asks sees both new
// values. An id with no running process changes neither.
void Applications::activate(pid_t pid) {
  if (!mac_.processes().find(pid)) return;
  frontmost_ = pid;
  setActive(pid);
}

void Applications::deactivate() { setActive(std::nullopt); }

void Applications::setFrontmost(std::optional<pid_t> pid) {
  if (pid && !mac_.processes().find(*pid)) return;
  frontmost_ = pid;
}

// With 10 active and 20 activated, the field becomes 20, then 10's element posts the deactivation,
// 20's posts the activation, and listeners get (10, 20). Setting the value it already has ends at
// the first line, without notifications.
void Applications::setActive(std::optional<pid_t> pid) {
  if (active_ == pid) return;
  auto previous = active_;
  active_ = pid;
  auto& server = mac_.service<AccessibilityServer>();
  if (previous) {
    if (auto tree = server.tree(*previous))
      server.post(tree->application(), NSAccessibilityApplicationDeactivatedNotification);
  }
  if (pid) {
    if (auto tree = server.tree(*pid))
      server.post(tree->application(), NSAccessibilityApplicationActivatedNotification);
  }
  // The list is copied because a listener may register another one during the call, which would
  // change the vector being walked. Each weak pointer is locked just before its call, so a token
  // dropped by an earlier listener is respected.
  auto listeners = activationListeners_;
  for (const auto& weak : listeners) {
    if (auto listener = weak.lock()) (*listener)(previous, pid);
  }
}

std::shared_ptr<void> Applications::listenToActivation(ActivationListener listener) {
  auto token = std::make_shared<ActivationListener>(std::move(listener));
  // Expired entries are cleared at registration; the loops that notify merely skip them.
  std::erase_if(activationListeners_, [](const auto& l) { return l.expired(); });
  activationListeners_.push_back(token);
  return token;
}

}  // namespace sim
