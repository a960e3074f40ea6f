#pragma once
// Snapshots: the screen as a person would see it (NAME.png) and what lies where on it
// (NAME.json): the screens, every visible window, each simulated Safari window with its tab bar
// and Favorites bar, and every icon view of the overlay with the store file its image came from.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/MacBuilding.h"

namespace host {

struct OverlayIcon {
  std::string container;  // "tab" or "bookmark"
  // What it sits on, as the snapshot lists them: the index into its `safari` windows and the
  // tab's (or Favorites button's) index in that window's bar; nothing when it sits on none.
  std::optional<std::size_t> window;
  std::optional<std::size_t> item;
  CGRect frame;           // screen coordinates
  std::optional<std::string> source;
  std::vector<std::string> urls;
};

// The image views with images that the application shows in its click-through windows (the
// overlay), visible up to their window; none while the application is not running.
std::vector<OverlayIcon> overlayIcons(const SceneWorld& world);

// Fields in the order the format lists them.
nlohmann::ordered_json snapshotJSON(const SceneWorld& world);

// Indented JSON with each rectangle or point on one line: "frame": [120.0, 60.0, 1200.0, 760.0].
std::string formatJSON(const nlohmann::ordered_json& value);

// Writes DIR/NAME.png and DIR/NAME.json; a description of what failed, or an empty text.
std::string writeSnapshot(const SceneWorld& world, const std::filesystem::path& folder, const std::string& name);

}  // namespace host
