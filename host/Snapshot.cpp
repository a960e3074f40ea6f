/*
 * Captures the simulated Mac at one moment as a rendered PNG and a JSON description of the same
 * world. `writeSnapshot` produces both files, taking the JSON from `snapshotJSON` and its text
 * from `formatJSON`. The icons in it come from `overlayIcons`, which walks the application's own
 * windows, asks `placementOf` which bar an icon lies on and `storedIconOf` which scene icon its
 * image came from. The window numbers given to icons are positions in the "safari" list, so
 * `placementOf` and `safariJSON` must visit the same windows in the same order.
 */
#include "host/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "host/OutputFolder.h"
#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/NSImage.h"
#include "platform/sim/Applications.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/windowserver/WindowServer.h"

namespace host {

namespace {

using json = nlohmann::ordered_json;

json rectJSON(const CGRect& r) { return json::array({r.origin.x, r.origin.y, r.size.width, r.size.height}); }

CGPoint middle(const CGRect& r) { return CGPoint{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

// Starts at the view itself and climbs, so a hidden ancestor hides a view whose own flag is clear.
bool hiddenUpTo(const std::shared_ptr<NSView>& view) {
  for (auto v = view; v; v = v->superview()) {
    if (v->isHidden()) return true;
  }
  return false;
}

// Depth first, a view before its subviews. A hidden view cuts off its whole subtree, while an
// image view without an image is only left out itself and its subviews are still visited.
void collectImageViews(const std::shared_ptr<NSView>& view, std::vector<std::shared_ptr<NSImageView>>& out) {
  if (!view || view->isHidden()) return;
  if (auto imageView = std::dynamic_pointer_cast<NSImageView>(view); imageView && imageView->image()) {
    out.push_back(imageView);
  }
  for (const auto& subview : view->subviews()) collectImageViews(subview, out);
}

// `placementOf` sets `window` and `item` together or leaves both empty: an icon on no particular
// tab or button names no window either.
struct Placement {
  std::string container;
  std::optional<std::size_t> window;
  std::optional<std::size_t> item;
};

// Which bar an icon belongs to: the one holding its middle, else the one nearest to it; and the
// tab or button there that holds its middle. Windows are counted as the snapshot lists them.
Placement placementOf(const SceneWorld& world, const CGRect& frame) {
  const CGPoint centre = middle(frame);
  // With no window laid out both distances stay infinite, the strict comparison at the end fails
  // and the answer is "tab"; an exact tie gives "tab" too.
  double nearestTab = INFINITY, nearestBookmark = INFINITY;
  std::size_t listed = 0;
  auto itemHolding = [&](const auto& items) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (CGRectContainsPoint(items[i].frame, centre)) return i;
    }
    return std::nullopt;
  };
  for (auto* safari : world.mac.service<sim::Browsers>().all()) {
    for (const auto& window : safari->windows()) {
      auto layout = safari->layout(window.id);
      if (!layout) continue;
      // Counted only once a layout is known, because `safariJSON` leaves out windows without one.
      // Counting earlier would shift every later number.
      const std::size_t index = listed++;
      // The first bar that holds the middle ends the search, even if the middle falls between two
      // tabs; the container is then known but window and item stay empty.
      if (CGRectContainsPoint(layout->tabBar, centre)) {
        auto tab = itemHolding(layout->tabs);
        return {"tab", tab ? std::optional(index) : std::nullopt, tab};
      }
      if (CGRectContainsPoint(layout->favoritesBar, centre)) {
        auto button = itemHolding(layout->favoriteButtons);
        return {"bookmark", button ? std::optional(index) : std::nullopt, button};
      }
      // Only the vertical distance between middles counts. With the centre at y 80, a tab bar
      // centred at 100 is 20 away and a favorites bar centred at 70 is 10 away, so the icon is a
      // "bookmark".
      nearestTab = std::min(nearestTab, std::abs(middle(layout->tabBar).y - centre.y));
      nearestBookmark = std::min(nearestBookmark, std::abs(middle(layout->favoritesBar).y - centre.y));
    }
  }
  return {nearestBookmark < nearestTab ? "bookmark" : "tab", std::nullopt, std::nullopt};
}

// The frontmost application and whether it is active; null when none is in front.
json frontmostJSON(const SceneWorld& world) {
  auto& applications = world.mac.service<sim::Applications>();
  const auto pid = applications.frontmost();
  if (!pid) return nullptr;
  auto process = world.mac.processes().find(*pid);
  // A process that cannot be found, or that has an empty identifier, gives null here, and "active"
  // is still reported.
  json bundleIdentifier = process && !process->bundleIdentifier.empty() ? json(process->bundleIdentifier) : json(nullptr);
  return {{"bundleIdentifier", bundleIdentifier}, {"active", applications.isActive(*pid)}};
}

// Works on the text alone, without touching the disk: "/a/./b/../c.png" becomes "/a/c.png", and
// symbolic links are not followed.
std::string normalPath(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// The scene's store icon an image was made from: by the file it records, or for an image made
// from a database's bytes, by its pixels.
const StoredIcon* storedIconOf(const SceneWorld& world, const NSImage& image) {
  // A recorded path settles the matter: if no file icon has it, the result is null and pixels are
  // not tried. The returned pointer refers into `world.icons`, so it must not outlive a change to
  // that list.
  if (image.sourcePath()) {
    const std::string path = normalPath(*image.sourcePath());
    for (const auto& icon : world.icons) {
      if (!icon.inDatabase && normalPath(icon.source) == path) return &icon;
    }
    return nullptr;
  }
  for (const auto& icon : world.icons) {
    if (!icon.inDatabase) continue;
    auto decoded = NSImage::initWithData(icon.bytes);
    // Sizes are compared as well as pixels, since a 2 by 8 and a 4 by 4 image hold equally many
    // bytes. Of several identical icons the first one wins.
    if (decoded && decoded->pixelsWide() == image.pixelsWide() && decoded->pixelsHigh() == image.pixelsHigh() &&
        decoded->rgbaPixels() == image.rgbaPixels()) {
      return &icon;
    }
  }
  return nullptr;
}

json safariJSON(const sim::Safari& safari) {
  json windows = json::array();
  for (std::size_t w = 0; w < safari.windows().size(); ++w) {
    const auto& window = safari.windows()[w];
    auto layout = safari.layout(window.id);
    if (!layout) continue;
    json tabs = json::array();
    // Titles come from the window and frames from its layout, so the loop stops at the shorter of
    // the two lists.
    for (std::size_t i = 0; i < window.tabs.size() && i < layout->tabs.size(); ++i) {
      tabs.push_back({{"title", window.tabs[i].title},
                      {"label", layout->tabs[i].description},
                      {"selected", window.tabs[i].selected},
                      {"frame", rectJSON(layout->tabs[i].frame)}});
    }
    json buttons = json::array();
    for (std::size_t i = 0; i < layout->favoriteButtons.size(); ++i) {
      // Maps a button shown to its place among the window's favorites. With indices {0, 2}, button
      // 1 takes its help text from favorite 2; a button without an entry uses its own position.
      const std::size_t index = i < layout->favoriteIndices.size() ? layout->favoriteIndices[i] : i;
      buttons.push_back({{"title", layout->favoriteButtons[i].title},
                         {"help", index < window.favorites.size() ? window.favorites[index].help : ""},
                         {"frame", rectJSON(layout->favoriteButtons[i].frame)}});
    }
    windows.push_back({{"bundleIdentifier", safari.bundleIdentifier()},
                       {"frame", rectJSON(window.frame)},
                       {"focused", w == 0},
                       {"fullScreen", window.fullScreen},
                       {"tabBar", {{"frame", rectJSON(layout->tabBar)}, {"tabs", tabs}}},
                       {"favoritesBar", {{"frame", rectJSON(layout->favoritesBar)}, {"buttons", buttons}}}});
  }
  return windows;
}

}  // namespace

std::vector<OverlayIcon> overlayIcons(const SceneWorld& world) {
  std::vector<OverlayIcon> icons;
  // Without a running application there are no overlay windows to look through, so the shared
  // application object is not asked for.
  if (!world.mac.processes().thisApplication()) return icons;
  for (const auto& window : NSApplication::sharedApplication()->windows()) {
    // Overlay windows are recognised by letting mouse events through; the application's other
    // windows are passed over.
    if (!window->isVisible() || !window->ignoresMouseEvents()) continue;
    std::vector<std::shared_ptr<NSImageView>> views;
    collectImageViews(window->contentView(), views);
    for (const auto& view : views) {
      // The collection began at the content view, so this check adds the ancestors above it.
      if (hiddenUpTo(view)) continue;
      OverlayIcon icon;
      // Converting to a null view gives window coordinates, which the window then turns into
      // screen coordinates, the ones the browser layouts are compared in.
      icon.frame = window->convertRectToScreen(view->convertRectToView(view->bounds(), nullptr));
      auto placement = placementOf(world, icon.frame);
      icon.container = std::move(placement.container);
      icon.window = placement.window;
      icon.item = placement.item;
      if (const StoredIcon* stored = storedIconOf(world, *view->image())) {
        icon.source = stored->source;
        icon.urls = stored->urls;
      } else if (view->image()->sourcePath()) {
        icon.source = *view->image()->sourcePath();
      }
      icons.push_back(std::move(icon));
    }
  }
  return icons;
}

json snapshotJSON(const SceneWorld& world) {
  json screens = json::array();
  for (const auto& screen : world.mac.screens) screens.push_back(rectJSON(screen));

  json windows = json::array();
  for (const auto* window : world.mac.service<sim::WindowServer>().windowsFrontToBack()) {
    auto owner = world.mac.processes().find(window->owner);
    windows.push_back({{"owner", owner ? owner->bundleIdentifier : ""},
                       {"frame", rectJSON(window->frame)},
                       {"level", window->level},
                       {"visible", window->visible}});
  }

  json safari = json::array();
  for (auto* browser : world.mac.service<sim::Browsers>().all()) {
    // Each browser's windows are appended to one flat list, which is what an icon's "window"
    // number indexes.
    for (auto& window : safariJSON(*browser)) safari.push_back(std::move(window));
  }

  json icons = json::array();
  for (const auto& icon : overlayIcons(world)) {
    auto index = [](const std::optional<std::size_t>& i) { return i ? json(*i) : json(nullptr); };
    icons.push_back({{"container", icon.container},
                     {"window", index(icon.window)},
                     {icon.container == "tab" ? "tab" : "button", index(icon.item)},
                     {"frame", rectJSON(icon.frame)},
                     {"source", icon.source ? json(*icon.source) : json(nullptr)},
                     {"urls", icon.urls}});
  }
  // The ordered JSON type keeps keys as written here, so snapshots list their parts in a fixed
  // order.
  return {{"time", world.mac.mainRunLoop().now()},
          {"frontmost", frontmostJSON(world)},
          {"screens", screens},
          {"windows", windows},
          {"safari", safari},
          {"icons", icons}};
}

namespace {

void format(const json& value, const std::string& indent, std::string& out) {
  // Arrays holding nothing but numbers, such as rectangles, stay on one line; an empty array
  // counts as flat too.
  const bool flat = value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); });
  if (value.is_primitive() || value.empty() || flat) {
    // The replace handler substitutes invalid UTF-8, where the default would throw in the middle
    // of a snapshot.
    out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (flat) {
      // dump() writes no blank after the commas; a rectangle reads better with them.
      std::string spaced;
      // The last "[" in the output is the one just dumped, since a flat array holds only numbers.
      // "[0.0,25.0]" becomes "[0.0, 25.0]", and earlier output is untouched.
      for (std::size_t i = out.rfind('['); i < out.size(); ++i) {
        spaced += out[i];
        if (out[i] == ',') spaced += ' ';
      }
      out.replace(out.rfind('['), std::string::npos, spaced);
    }
    return;
  }
  const std::string inner = indent + "  ";
  out += value.is_object() ? "{\n" : "[\n";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    // Dumping the key as a JSON string adds its quotes and escapes.
    if (value.is_object()) out += json(it.key()).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
    format(it.value(), inner, out);
  }
  out += "\n" + indent + (value.is_object() ? "}" : "]");
}

}  // namespace

std::string formatJSON(const json& value) {
  std::string out;
  format(value, "", out);
  return out;
}

std::string writeSnapshot(const SceneWorld& world, const std::filesystem::path& folder, const std::string& name) {
  // Both names are recorded before either file is written, so a refusal for one leaves neither
  // written. An empty text means success, here and in this function's own result.
  for (const char* extension : {".png", ".json"}) {
    if (auto failure = recordWritten(folder, name + extension); !failure.empty()) return failure;
  }
  const auto png = folder / (name + ".png");
  if (!world.mac.service<sim::WindowServer>().renderPNG(png.string())) return png.string() + ": cannot be written";
  const auto file = folder / (name + ".json");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << formatJSON(snapshotJSON(world)) << "\n";
  // Closing flushes what is still buffered, so the check below also catches a write that fails
  // only at the end.
  out.close();
  if (!out) return file.string() + ": cannot be written";
  return {};
}

}  // namespace host
