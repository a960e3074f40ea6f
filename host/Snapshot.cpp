#include "host/Snapshot.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/appkit/NSApplication.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSWindow.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/NSImage.h"
#include "platform/sim/safari/Safari.h"
#include "platform/sim/windowserver/WindowServer.h"

namespace host {

namespace {

using json = nlohmann::ordered_json;

json rectJSON(const CGRect& r) { return json::array({r.origin.x, r.origin.y, r.size.width, r.size.height}); }

CGPoint middle(const CGRect& r) { return CGPoint{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

bool hiddenUpTo(const std::shared_ptr<NSView>& view) {
  for (auto v = view; v; v = v->superview()) {
    if (v->isHidden()) return true;
  }
  return false;
}

void collectImageViews(const std::shared_ptr<NSView>& view, std::vector<std::shared_ptr<NSImageView>>& out) {
  if (!view || view->isHidden()) return;
  if (auto imageView = std::dynamic_pointer_cast<NSImageView>(view); imageView && imageView->image()) {
    out.push_back(imageView);
  }
  for (const auto& subview : view->subviews()) collectImageViews(subview, out);
}

// Which bar an icon belongs to: the one holding its middle, else the one nearest to it.
std::string containerOf(const SceneWorld& world, const CGRect& frame) {
  const CGPoint centre = middle(frame);
  double nearestTab = INFINITY, nearestBookmark = INFINITY;
  for (auto* safari : world.mac.service<sim::Browsers>().all()) {
    for (const auto& window : safari->windows()) {
      auto layout = safari->layout(window.id);
      if (!layout) continue;
      if (CGRectContainsPoint(layout->tabBar, centre)) return "tab";
      if (CGRectContainsPoint(layout->favoritesBar, centre)) return "bookmark";
      nearestTab = std::min(nearestTab, std::abs(middle(layout->tabBar).y - centre.y));
      nearestBookmark = std::min(nearestBookmark, std::abs(middle(layout->favoritesBar).y - centre.y));
    }
  }
  return nearestBookmark < nearestTab ? "bookmark" : "tab";
}

std::string normalPath(const std::string& path) { return std::filesystem::path(path).lexically_normal().string(); }

// The scene's store icon an image was made from: by the file it records, or for an image made
// from a database's bytes, by its pixels.
const StoredIcon* storedIconOf(const SceneWorld& world, const NSImage& image) {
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
    for (std::size_t i = 0; i < window.tabs.size() && i < layout->tabs.size(); ++i) {
      tabs.push_back({{"title", window.tabs[i].title},
                      {"label", layout->tabs[i].description},
                      {"selected", window.tabs[i].selected},
                      {"frame", rectJSON(layout->tabs[i].frame)}});
    }
    json buttons = json::array();
    for (std::size_t i = 0; i < layout->favoriteButtons.size(); ++i) {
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
  if (!world.mac.processes().thisApplication()) return icons;
  for (const auto& window : NSApplication::sharedApplication()->windows()) {
    if (!window->isVisible() || !window->ignoresMouseEvents()) continue;
    std::vector<std::shared_ptr<NSImageView>> views;
    collectImageViews(window->contentView(), views);
    for (const auto& view : views) {
      if (hiddenUpTo(view)) continue;
      OverlayIcon icon;
      icon.frame = window->convertRectToScreen(view->convertRectToView(view->bounds(), nullptr));
      icon.container = containerOf(world, icon.frame);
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
    for (auto& window : safariJSON(*browser)) safari.push_back(std::move(window));
  }

  json icons = json::array();
  for (const auto& icon : overlayIcons(world)) {
    icons.push_back({{"container", icon.container},
                     {"frame", rectJSON(icon.frame)},
                     {"source", icon.source ? json(*icon.source) : json(nullptr)},
                     {"urls", icon.urls}});
  }
  return {{"time", world.mac.mainRunLoop().now()},
          {"screens", screens},
          {"windows", windows},
          {"safari", safari},
          {"icons", icons}};
}

namespace {

void format(const json& value, const std::string& indent, std::string& out) {
  const bool flat = value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); });
  if (value.is_primitive() || value.empty() || flat) {
    out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (flat) {
      // dump() writes no blank after the commas; a rectangle reads better with them.
      std::string spaced;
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
  const auto png = folder / (name + ".png");
  if (!world.mac.service<sim::WindowServer>().renderPNG(png.string())) return png.string() + ": cannot be written";
  const auto file = folder / (name + ".json");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << formatJSON(snapshotJSON(world)) << "\n";
  out.close();
  if (!out) return file.string() + ": cannot be written";
  return {};
}

}  // namespace host
