/*
 * Paints a simulated browser window onto a cairo context from the model and the layout computed
 * for it. A small painter turns rectangles in bottom-left screen coordinates into cairo's top-left
 * ones and fills, outlines or labels them in shades of grey. Parts are painted back to front, so
 * what comes later covers what lies under it, with the popover and the window's outline last.
 */
#include "platform/sim/safari/SafariDrawing.h"

#include <algorithm>

#include <cairo.h>

#include <string>

#include "platform/sim/safari/Safari.h"
#include "platform/sim/safari/SafariLayout.h"

namespace sim {

namespace {

struct Painter {
  cairo_t* cr;
  CGFloat top;

  void fill(const CGRect& r, double grey) const {
    rectangle(r);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_fill(cr);
  }
  void stroke(const CGRect& r, double grey, double width) const {
    rectangle(r);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
  void rectangle(const CGRect& r) const {
    // Cairo measures y downwards from the screen's top edge, so with top 900 a rectangle from y
    // 100 to 150 starts at 750.
    cairo_rectangle(cr, r.origin.x, top - CGRectGetMaxY(r), r.size.width, r.size.height);
  }
  // The text centred in `r` as Safari centres its titles (from the left edge when it does not
  // fit), clipped to it.
  void text(const CGRect& r, const std::string& s, double size) const {
    // A clip can only shrink, so the save and restore pair keeps this one from cutting off later
    // drawing.
    cairo_save(cr);
    rectangle(r);
    cairo_clip(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    const double left = std::max(4.0, (r.size.width - extents.x_advance) / 2);
    // In a title bar 22 high, size 11 puts the baseline 5.5 + 1 = 6.5 points above the bottom
    // edge.
    cairo_move_to(cr, r.origin.x + left, top - CGRectGetMinY(r) - (r.size.height - size) / 2 - 1);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
  }
};

}  // namespace

void drawSafariWindow(cairo_t* cr, const SafariWindow& window, const SafariWindowLayout& layout,
                      CGFloat screenTop) {
  const Painter p{cr, screenTop};
  cairo_save(cr);
  p.fill(layout.content, 1.0);
  if (!window.fullScreen) {
    p.fill(layout.titleBar, 0.86);
    p.text(CGRectMake(layout.titleBar.origin.x + 72, layout.titleBar.origin.y,
                      layout.titleBar.size.width - 144, layout.titleBar.size.height),
           window.selectedTab().title, 11);
    for (const auto& b : layout.windowButtons) p.fill(b.frame, 0.6);
  }
  p.fill(layout.toolbar, 0.86);
  for (const auto& b : layout.toolbarButtons) p.stroke(b.frame, 0.55, 1);
  p.fill(layout.favoritesBar, 0.9);
  for (const auto& b : layout.favoriteButtons) p.text(b.frame, b.title, 10);
  p.fill(layout.tabBar, 0.78);
  for (std::size_t i = 0; i < layout.tabs.size(); ++i) {
    const auto& t = layout.tabs[i];
    // Indexes both lists together, so the layout must come from this window with its present tabs;
    // the fill goes first to keep outline and title visible.
    if (window.tabs[i].selected) p.fill(t.frame, 0.93);
    p.stroke(t.frame, 0.5, 1);
    p.text(t.frame, t.description, 10);
  }
  if (window.popover) {
    p.fill(window.popover->frame, 0.97);
    p.stroke(window.popover->frame, 0.4, 1);
  }
  p.stroke(layout.window, 0.35, 1);
  cairo_restore(cr);
}

}  // namespace sim
