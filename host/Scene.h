#pragma once
// A scene: the whole simulated Mac the host builds (its facts, Safari's localization files, the
// installed browsers with their favicon stores and windows, the application's user defaults) and
// the timeline the host plays on it. `readScene` reads and checks everything up front, so a run
// never starts on a scene that names something that does not exist.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Geometry.h"
#include "platform/sim/Input.h"
#include "platform/sim/Mac.h"
#include "platform/sim/safari/Safari.h"

namespace host {

inline constexpr const char* kFinderBundleIdentifier = "com.apple.finder";
inline constexpr const char* kApplicationBundleIdentifier = "com.tablanternworks.Tablanternworks";

// The longest a run may last, in seconds on the simulated clock (one day): times in a scene and
// on the command line go up to it.
inline constexpr double kLongestRun = 86400;
// How deep arrays and objects may nest in a scene; the reader recurses over them.
inline constexpr std::size_t kDeepestNesting = 100;

// A store icon: made by the host (a coloured square with a letter) or the bytes of a file.
struct SceneIcon {
  std::string color = "#888888";  // "#rgb" or "#rrggbb"
  std::string letter;
  std::optional<std::string> file;                 // as the scene names it
  std::optional<std::vector<std::uint8_t>> bytes;  // that file's content
};

struct SceneStoreEntry {
  std::string url;
  SceneIcon icon;
};

struct SceneBrowser {
  std::string bundleIdentifier;
  std::string version = "11.1.2";
  bool running = true;
  std::optional<std::vector<SceneStoreEntry>> safari11;  // nothing: no store files
  std::optional<std::vector<SceneStoreEntry>> safari10;
  std::vector<sim::SafariWindowSpec> windows;
  std::vector<CGRect> scrollAreas;
  sim::SafariScripting scripting = sim::SafariScripting::ok;
};

struct SceneLocalization {
  std::vector<std::string> tabBar;          // format texts of the ".stringsdict" entries
  std::optional<std::string> favoritesBar;  // the ".strings" entry "Favorites bar"
};

struct SceneMacFacts {
  sim::OSVersion os;
  std::vector<CGRect> screens{CGRectMake(0, 0, 1440, 900)};
  std::vector<std::string> languages{"en-US"};
  bool accessibilityTrusted = true;
  // Safari's English names for its bars, as a Mac in English has them.
  std::map<std::string, SceneLocalization> safariLocalizations{
      {"en", SceneLocalization{{"Tab bar, %lu tabs"}, "Favorites bar"}}};
  double clock = 1767603600.0;  // 2026-01-05T09:00:00Z, seconds since 1970
};

enum class ActionKind {
  selectTab, closeTab, openTab, moveTab, setTitle, moveWindow, resizeWindow, focusWindow,
  closeWindow, enterFullScreen, exitFullScreen, openWindow, showPopover, hidePopover, activate,
  launch, quit, click, mouseDown, mouseUp, scroll, key, setDefault, setScripting,
  grantAccessibility, revokeAccessibility, quitApplication, launchApplication, openApplication,
  answerAlert, clickControl, snapshot,
};

struct SceneAction {
  double at = 0;
  ActionKind kind = ActionKind::snapshot;
  std::string field;  // "timeline[3]", for messages

  std::string browser;  // the browser a window action is for
  std::size_t window = 0;
  std::size_t tab = 0;
  std::size_t to = 0;                   // moveTab
  std::optional<std::size_t> index;     // openTab: where to insert
  std::size_t button = 0;               // showPopover: toolbar button; answerAlert: from 1
  std::string title;
  std::optional<std::string> url;
  std::optional<std::string> label;
  std::optional<CGPoint> by;            // moveWindow
  std::optional<CGPoint> origin;        // moveWindow "to"
  CGSize size{};
  CGRect frame{};
  sim::SafariWindowSpec windowSpec;     // openWindow
  std::string bundleIdentifier;
  CGPoint point{};
  sim::MouseButton mouseButton = sim::MouseButton::left;
  std::string key;                      // key, setDefault
  std::optional<PropertyList> value;    // setDefault: nothing removes the key
  sim::SafariScripting scripting = sim::SafariScripting::ok;
  std::string control;
  std::string name;
};

struct Scene {
  std::filesystem::path file;
  SceneMacFacts mac;
  PropertyList::Dictionary defaults;
  std::vector<SceneBrowser> browsers;
  std::string frontmost;  // empty: none
  std::vector<SceneAction> timeline;  // by time; equal times in the scene's order
  double until = 10.0;

  const SceneBrowser* browser(std::string_view bundleIdentifier) const;
};

struct SceneError {
  std::string file;
  std::string field;  // empty when the text is no JSON at all
  std::string message;
  // "<file>: <field>: <message>"
  std::string text() const;
};

using SceneResult = std::variant<Scene, SceneError>;

// What `clickControl` can name in an interface file (JSON text): each control's action, with and
// without its colon, and the key paths of its bindings, with and without "values."; nothing when
// the text is no interface file.
std::optional<std::set<std::string>> interfaceControlNames(const std::string& interfaceText);
// The first `clickControl` of the timeline that names none of `controls`.
std::optional<SceneError> checkControlNames(const Scene& scene, const std::set<std::string>& controls);

// `text` as read from `file` (named in messages; icon files are found beside it).
SceneResult parseScene(const std::string& text, const std::filesystem::path& file);
SceneResult readScene(const std::filesystem::path& file);

}  // namespace host
