#pragma once
// The applications of the simulated Mac: installed bundles (folders with a real Info.plist),
// launching and quitting them, and which one is frontmost and which is active. Those two are
// separate facts: a frontmost application need not be active, and there may be none of either.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/Processes.h"

namespace sim {

class Mac;

struct ApplicationBundle {
  std::string bundleIdentifier;
  std::string name;     // "CFBundleName"
  std::string version;  // "CFBundleShortVersionString"
  std::string path;     // macOS path of the bundle folder, "/Applications/Safari.app"
};

class Applications {
 public:
  explicit Applications(Mac& mac);

  // Writes `<path>/Contents/Info.plist` on the disk and lists the bundle (replacing one with the
  // same identifier).
  void install(ApplicationBundle bundle);
  const ApplicationBundle* installed(std::string_view bundleIdentifier) const;

  // Starts an installed application (Safari flavours get their model); null when no bundle
  // has that identifier. One that runs already is returned as it is.
  std::shared_ptr<Process> launch(std::string_view bundleIdentifier);
  // A process from no installed bundle; the identifier and path may be empty.
  std::shared_ptr<Process> launchProcess(std::string name, std::string bundleIdentifier = {},
                                         std::string bundlePath = {});
  // The first running process with that bundle identifier, or null.
  std::shared_ptr<Process> running(std::string_view bundleIdentifier) const;
  void quit(pid_t pid);

  // Makes the application frontmost and active. The previously active one is deactivated first;
  // each posts its accessibility notification on its application element.
  void activate(pid_t pid);
  // Leaves no application active (frontmost stays as it is).
  void deactivate();
  // Changes only which application is frontmost; none when empty.
  void setFrontmost(std::optional<pid_t> pid);

  std::optional<pid_t> frontmost() const { return frontmost_; }
  std::optional<pid_t> active() const { return active_; }
  bool isActive(pid_t pid) const { return active_ == pid; }

  // Told after the active application changed (from, to); the application layer uses it to let
  // the key window of a deactivated application resign. Listening ends with the token.
  using ActivationListener = std::function<void(std::optional<pid_t>, std::optional<pid_t>)>;
  std::shared_ptr<void> listenToActivation(ActivationListener listener);

 private:
  void setActive(std::optional<pid_t> pid);

  Mac& mac_;
  std::vector<ApplicationBundle> bundles_;
  std::optional<pid_t> frontmost_;
  std::optional<pid_t> active_;
  std::vector<std::weak_ptr<ActivationListener>> activationListeners_;
  std::shared_ptr<void> processToken_;
};

}  // namespace sim
