/*
 * Lays the state a scene describes onto a simulated Mac and keeps `SceneWorld` in step as browsers
 * start and quit. `buildMac` runs first: it sets the machine's facts, writes files to the
 * simulated disk, and hands running browsers to `launchBrowser`. `launchBrowser` and `quitBrowser`
 * share the window table and the counters in `SceneWorld`, so a window index resolves to a Safari
 * window id and the totals survive a quit. Functions that can fail return a text, empty on
 * success.
 */
#include "host/MacBuilding.h"

#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"

namespace host {

namespace {

constexpr const char* kSafariResources = "/System/Library/PrivateFrameworks/Safari.framework/Versions/A/Resources/";

// Old-style text: quotes and backslashes escaped, everything else as it is (UTF-8).
std::string stringsLiteral(const std::string& text) {
  // For example, the three characters a"b come out as "a\"b", with the outer quotes added here.
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string writeLocalizations(sim::Mac& mac, const SceneMacFacts& facts) {
  // The code becomes a folder name, so it must hold no slash; the scene reader refuses such codes.
  // The first file that fails ends the loop, and files already written stay.
  for (const auto& [code, localization] : facts.safariLocalizations) {
    const std::string folder = std::string(kSafariResources) + code + ".lproj/";
    mac.disk().createDirectories(folder);
    if (!localization.tabBar.empty()) {
      // One entry per format text, under keys that begin with "Tab bar" as Safari's do.
      PropertyList::Dictionary entries;
      for (std::size_t i = 0; i < localization.tabBar.size(); ++i) {
        PropertyList::Dictionary entry{{"NSStringLocalizedFormatKey", PropertyList(localization.tabBar[i])}};
        // Numbering starts at 1 and follows the scene's order: two texts give "Tab bar 1" and "Tab
        // bar 2". The number also keeps the keys distinct, since emplace would drop a second entry
        // under the same key.
        entries.emplace("Tab bar " + std::to_string(i + 1), PropertyList(std::move(entry)));
      }
      auto bytes = NSPropertyListSerialization::dataWithPropertyList(PropertyList(std::move(entries)),
                                                                     NSPropertyListXMLFormat_v1_0);
      const std::string path = folder + "Localizable.stringsdict";
      if (!bytes || !mac.disk().writeFileAtomically(path, *bytes)) return path + ": cannot be written";
    }
    // Presence decides here, not content: an empty text still writes the file, while an absent one
    // leaves the folder without it.
    if (localization.favoritesBar) {
      const std::string path = folder + "Localizable.strings";
      std::string text = stringsLiteral("Favorites bar") + " = " + stringsLiteral(*localization.favoritesBar) + ";\n";
      if (!mac.disk().writeFileAtomically(path, text)) return path + ": cannot be written";
    }
  }
  return {};
}

}  // namespace

std::optional<int> BrowserWindows::id(const std::string& browser, std::size_t index) const {
  auto it = ids_.find(browser);
  // Empty both for a browser that has had no windows recorded and for an index past the end.
  // Closing a window removes nothing from the list, so later indexes keep their meaning.
  if (it == ids_.end() || index >= it->second.size()) return std::nullopt;
  return it->second[index];
}

std::size_t SceneWorld::accessibilityReads() const {
  // Starts from what `quitBrowser` saved, so the total does not drop when a browser goes away.
  std::size_t total = quitAccessibilityReads;
  for (auto* safari : mac.service<sim::Browsers>().all()) total += safari->accessibilityReadCount();
  return total;
}

std::size_t SceneWorld::appleEvents() const {
  std::size_t total = quitAppleEvents;
  for (auto* safari : mac.service<sim::Browsers>().all()) total += safari->appleEventCount;
  return total;
}

std::string defaultsPath(const sim::Mac& mac, const std::string& bundleIdentifier) {
  return mac.homeDirectory() + "/Library/Preferences/" + bundleIdentifier + ".plist";
}

void launchBrowser(SceneWorld& world, const SceneBrowser& browser) {
  auto& browsers = world.mac.service<sim::Browsers>();
  // A second launch must not reset the window table, whose indexes the timeline still uses.
  if (browsers.running(browser.bundleIdentifier)) return;
  sim::Safari& safari = browsers.launch(browser.bundleIdentifier);
  auto scripting = world.scripting.find(browser.bundleIdentifier);
  // An answer stored in the world wins over the scene's, so a setting changed during the run
  // outlives a relaunch.
  safari.scripting = scripting != world.scripting.end() ? scripting->second : browser.scripting;
  for (const auto& area : browser.scrollAreas) safari.addScrollArea(area);
  // Opened back to front, so the scene's first window ends up in front.
  std::vector<int> ids(browser.windows.size());
  // With three windows the calls run 2, 1, 0, yet each id lands at its scene index, so `ids[0]`
  // belongs to the window opened last.
  for (std::size_t i = browser.windows.size(); i-- > 0;) ids[i] = safari.openWindow(browser.windows[i]);
  world.windows.reset(browser.bundleIdentifier, std::move(ids));
}

void quitBrowser(SceneWorld& world, const std::string& bundleIdentifier) {
  auto* safari = world.mac.service<sim::Browsers>().running(bundleIdentifier);
  if (!safari) return;
  // The counters live in the Safari object, so they are added up before the quit ends it.
  world.quitAccessibilityReads += safari->accessibilityReadCount();
  world.quitAppleEvents += safari->appleEventCount;
  world.windows.reset(bundleIdentifier, {});
  world.mac.service<sim::Applications>().quit(safari->pid());
}

std::string buildMac(SceneWorld& world) {
  sim::Mac& mac = world.mac;
  const Scene& scene = world.scene;
  mac.osVersion = scene.mac.os;
  mac.screens = scene.mac.screens;
  mac.preferredLanguages = scene.mac.languages;
  mac.accessibilityTrusted = scene.mac.accessibilityTrusted;
  mac.wallClockStart = scene.mac.clock;
  if (auto error = writeLocalizations(mac, scene.mac); !error.empty()) return error;

  auto& applications = mac.service<sim::Applications>();
  applications.install({kFinderBundleIdentifier, "Finder", "10.13.6", "/System/Library/CoreServices/Finder.app"});
  applications.launch(kFinderBundleIdentifier);

  auto& browsers = mac.service<sim::Browsers>();
  for (const auto& browser : scene.browsers) {
    browsers.install(browser.bundleIdentifier, browser.version);
    if (auto error = writeStores(mac, browser, world.icons); !error.empty()) return error;
  }
  // A second loop, so the stores of all browsers are on disk before the first one launches.
  for (const auto& browser : scene.browsers) {
    if (browser.running) launchBrowser(world, browser);
  }

  const std::string defaults = defaultsPath(mac, kApplicationBundleIdentifier);
  std::error_code ignored;
  // A scene without defaults must start with no property list at this path, so one already there
  // is removed even when nothing is written after it.
  std::filesystem::remove(mac.disk().hostPath(defaults), ignored);
  if (!scene.defaults.empty()) {
    auto bytes = NSPropertyListSerialization::dataWithPropertyList(PropertyList(scene.defaults),
                                                                   NSPropertyListBinaryFormat_v1_0);
    if (!bytes) return defaults + ": a date is outside the years the property-list format holds";
    if (!mac.disk().writeFileAtomically(defaults, *bytes)) return defaults + ": cannot be written";
  }

  // Activation comes last, after the launches, so that the scene's choice decides which
  // application is in front. Nothing happens if that application is not running.
  if (auto front = applications.running(scene.frontmost)) applications.activate(front->pid);
  return {};
}

}  // namespace host
