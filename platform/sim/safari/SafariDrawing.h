#pragma once
// A plain picture of a simulated Safari window: title bar, toolbar, the Favorites bar with its
// bookmarks' titles, the tab bar with its tabs' titles and the selected tab marked.

#include "platform/graphics/Geometry.h"

typedef struct _cairo cairo_t;

namespace sim {

struct SafariWindow;
struct SafariWindowLayout;

// `cr` is in screen points with the origin at the top left of the first screen, whose top edge
// lies at `screenTop` in screen coordinates.
void drawSafariWindow(cairo_t* cr, const SafariWindow& window, const SafariWindowLayout& layout,
                      CGFloat screenTop);

}  // namespace sim
