#pragma once
// The simulated Mac a scene describes, built before the application starts: the machine's facts,
// Safari's localization files, Finder, the installed browsers with their favicon stores, the
// running ones with their windows, the application's user defaults, and the frontmost
// application. `SceneWorld` is what the host keeps beside the Mac while the scene runs.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Scene.h"
#include "host/StoreWriting.h"

namespace host {

// Which Safari window each window index of the scene names, per browser: the scene's own windows
// in their order from the browser's launch on, then the windows the timeline opens.
class BrowserWindows {
 public:
  void reset(const std::string& browser, std::vector<int> ids) { ids_[browser] = std::move(ids); }
  void add(const std::string& browser, int id) { ids_[browser].push_back(id); }
  std::optional<int> id(const std::string& browser, std::size_t index) const;

 private:
  std::map<std::string, std::vector<int>> ids_;
};

struct SceneWorld {
  SceneWorld(const Scene& scene, sim::Mac& mac) : scene(scene), mac(mac) {}

  const Scene& scene;
  sim::Mac& mac;
  std::vector<StoredIcon> icons;
  BrowserWindows windows;
  std::map<std::string, sim::SafariScripting> scripting;  // per browser, kept over relaunches
  // What browsers that quit had answered.
  std::size_t quitAccessibilityReads = 0;
  std::size_t quitAppleEvents = 0;

  // Every accessibility read and Apple event the browsers answered so far.
  std::size_t accessibilityReads() const;
  std::size_t appleEvents() const;
};

// The path of the user defaults of `bundleIdentifier` on the Mac.
std::string defaultsPath(const sim::Mac& mac, const std::string& bundleIdentifier);

// Lays out the scene's initial state; a description of what failed, or an empty text.
std::string buildMac(SceneWorld& world);

// Starts the browser as the scene gives it (windows, scroll areas, how it answers Apple events).
void launchBrowser(SceneWorld& world, const SceneBrowser& browser);
void quitBrowser(SceneWorld& world, const std::string& bundleIdentifier);

}  // namespace host
