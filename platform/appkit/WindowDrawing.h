#pragma once
// Drawing this application's windows for the window server's screen picture.

typedef struct _cairo cairo_t;

class NSWindow;

namespace platform_detail {
// Draws the window in screen points, origin at the top left of the first screen.
void drawWindow(const NSWindow& window, cairo_t* context);
}  // namespace platform_detail
