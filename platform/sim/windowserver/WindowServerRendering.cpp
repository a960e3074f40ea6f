// The screen picture: every screen's area, the windows drawn back to front by their owners.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/sim/Mac.h"
#include "platform/sim/windowserver/WindowServer.h"

namespace sim {

bool WindowServer::renderPNG(const std::string& hostPath) const {
  const auto& screens = mac_.screens;
  if (screens.empty()) return false;
  CGRect area = screens.front();
  for (const auto& screen : screens) {
    double left = std::min(CGRectGetMinX(area), CGRectGetMinX(screen));
    double bottom = std::min(CGRectGetMinY(area), CGRectGetMinY(screen));
    double right = std::max(CGRectGetMaxX(area), CGRectGetMaxX(screen));
    double top = std::max(CGRectGetMaxY(area), CGRectGetMaxY(screen));
    area = CGRectMake(left, bottom, right - left, top - bottom);
  }
  int width = static_cast<int>(std::ceil(area.size.width));
  int height = static_cast<int>(std::ceil(area.size.height));
  if (width <= 0 || height <= 0) return false;

  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
  cairo_t* cr = context.get();

  // Outside every screen stays black; each screen shows the desktop.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // Drawing space: screen points with the origin at the top left of the first screen.
  const CGRect& first = screens.front();
  cairo_translate(cr, CGRectGetMinX(first) - CGRectGetMinX(area), CGRectGetMaxY(area) - CGRectGetMaxY(first));
  for (const auto& screen : screens) {
    cairo_rectangle(cr, CGRectGetMinX(screen) - CGRectGetMinX(first), CGRectGetMaxY(first) - CGRectGetMaxY(screen),
                    screen.size.width, screen.size.height);
    cairo_set_source_rgb(cr, 0.33, 0.45, 0.62);
    cairo_fill(cr);
  }

  auto windows = windowsFrontToBack();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!(*it)->draw) continue;
    cairo_save(cr);
    (*it)->draw(cr);
    cairo_restore(cr);
  }
  cairo_surface_flush(surface.get());
  return cairo_surface_write_to_png(surface.get(), hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace sim
