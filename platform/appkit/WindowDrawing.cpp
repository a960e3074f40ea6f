/*
 * Paints a window with Cairo from the live view objects: background, title bar, view tree, then an
 * outline. drawWindow is the entry point and sets up the clip; drawView walks the content
 * recursively and hands buttons, text fields and image views to their own painters. Rectangles
 * pass through toContext once, and the painters below work only in its y-down space. Text is drawn
 * and measured with one font and size, which is what keeps centred titles centred.
 */
#include "platform/appkit/WindowDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/appkit/NSButton.h"
#include "platform/appkit/NSImageView.h"
#include "platform/appkit/NSTextField.h"
#include "platform/appkit/NSWindow.h"
#include "platform/graphics/NSImage.h"
#include "platform/sim/Mac.h"

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
constexpr double kFontSize = 13;

// A screen rectangle in the context's space: origin at the top left of the first screen, y down.
struct Box {
  double x, y, width, height;
};

// Flips y by measuring from the first screen's top edge to the rectangle's top edge. On a 1440 by
// 900 screen at the origin, a 300 by 400 rectangle at (100, 200) has its top at 600, so it lands
// at x 100, y 300. With no screens the offsets are 0.
Box toContext(NSRect screenRect) {
  const auto& screens = sim::Mac::current().screens;
  double left = screens.empty() ? 0 : CGRectGetMinX(screens.front());
  double top = screens.empty() ? 0 : CGRectGetMaxY(screens.front());
  return {screenRect.origin.x - left, top - CGRectGetMaxY(screenRect), screenRect.size.width,
          screenRect.size.height};
}

void setColor(cairo_t* cr, const NSColor& color) {
  cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(),
                        color.alphaComponent());
}

// Leaves a closed path for the caller to fill or stroke. Cairo joins each arc to the previous one
// with a straight line, which makes the sides; the new sub-path keeps a line from being drawn from
// an earlier current point to the first corner.
void roundedRectangle(cairo_t* cr, const Box& box, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, box.x + box.width - radius, box.y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, box.x + box.width - radius, box.y + box.height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, box.x + radius, box.y + box.height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, box.x + radius, box.y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Uses the advance, not the inked extent, so trailing spaces count and the next run starts where
// this one ends. The font and size must already be set on the context.
double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// The attributed text from `x` on the line whose middle is `middle`, each run in its colour.
void drawText(cairo_t* cr, const NSAttributedString& text, double x, double middle, bool enabled) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  // Cairo places text by its baseline, so it is lowered from the middle by about a third of the
  // size: 13 * 0.35 = 4.55 points.
  double baseline = middle + kFontSize * 0.35;
  for (const auto& run : text.runs()) {
    auto color = run.attributes.find(NSForegroundColorAttributeName);
    // Disabled text ignores the colours of its runs and is drawn in faint black. Enabled runs with
    // no colour, or with an attribute that holds some other type, fall back to solid black.
    if (!enabled) {
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    } else if (color != run.attributes.end() && std::holds_alternative<NSColor>(color->second)) {
      setColor(cr, std::get<NSColor>(color->second));
    } else {
      cairo_set_source_rgb(cr, 0, 0, 0);
    }
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, run.text.c_str());
    x += textWidth(cr, run.text);
  }
}

// Selects the same font as drawText before measuring, since the context may hold another font or
// none yet. Only the plain string matters, because drawText varies nothing but colour between
// runs.
double attributedWidth(cairo_t* cr, const NSAttributedString& text) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kFontSize);
  return textWidth(cr, text.string());
}

void drawButton(cairo_t* cr, const NSButton& button, const Box& box) {
  double middle = box.y + box.height / 2;
  if (button.isCheckbox()) {
    // A 14-point square centred on the middle line: for a box at y 100 with height 20, the middle
    // is 110 and the square spans 103 to 117.
    Box check{box.x + 2, middle - 7, 14, 14};
    roundedRectangle(cr, check, 3);
    // Any state other than on is drawn as an empty white square.
    bool on = button.state() == NSControlStateValueOn;
    if (on) cairo_set_source_rgb(cr, 0.2, 0.45, 0.95); else cairo_set_source_rgb(cr, 1, 1, 1);
    // Filling with preserve keeps the path, so the stroke below outlines the same shape.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (on) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, check.x + 3, check.y + 7);
      cairo_line_to(cr, check.x + 6, check.y + 10.5);
      cairo_line_to(cr, check.x + 11, check.y + 3.5);
      cairo_stroke(cr);
    }
    // The square ends at 16 from the left edge, so 22 leaves a gap of 6 before the title.
    drawText(cr, button.attributedTitle(), box.x + 22, middle, button.isEnabled());
    return;
  }
  roundedRectangle(cr, box, 4);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // A title wider than the button makes the offset negative, so it overhangs both sides equally.
  double width = attributedWidth(cr, button.attributedTitle());
  drawText(cr, button.attributedTitle(), box.x + (box.width - width) / 2, middle, button.isEnabled());
}

// The image inside the box, scaled down to fit when it is larger, keeping its proportions, and
// centred.
void drawImage(cairo_t* cr, const NSImage& image, const Box& box) {
  int width = image.pixelsWide(), height = image.pixelsHigh();
  const auto& rgba = image.rgbaPixels();
  // Rejects empty images and pixel buffers shorter than four bytes per pixel, so the copy loop
  // cannot read past the end. Widening to size_t first keeps the product from overflowing int.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
  // Cairo requires a flush before its pixels are written directly and a mark_dirty afterwards, or
  // it may use stale contents.
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    // Rows are found by Cairo's stride, which may be larger than width * 4.
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // Cairo keeps premultiplied ARGB in native words.
      std::uint32_t a = p[3];
      // Adding 127 rounds the division to the nearest value: a channel of 200 at alpha 128 gives
      // (25600 + 127) / 255 = 100.
      auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) | premultiply(p[2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());

  NSSize size = image.size();
  // Layout uses the image's size in points, which can differ from its pixel count; without a
  // usable size, one pixel counts as one point.
  if (size.width <= 0 || size.height <= 0) size = {double(width), double(height)};
  // The 1.0 caps the scale, so a small image is centred and not enlarged.
  double scale = std::min({1.0, box.width / size.width, box.height / size.height});
  double drawnWidth = size.width * scale, drawnHeight = size.height * scale;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  cairo_translate(cr, box.x + (box.width - drawnWidth) / 2, box.y + (box.height - drawnHeight) / 2);
  // Maps pixels to drawn points. A 64-pixel square image of size 32 in a 16-point box has scale
  // 0.5, is drawn 16 points wide, and so gets a factor of 16 / 64 = 0.25.
  cairo_scale(cr, drawnWidth / width, drawnHeight / height);
  // The source is set after the transform because Cairo fixes a pattern to the user space current
  // at that moment. The filter applies to this pattern, so it has to follow.
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

void drawView(cairo_t* cr, const NSWindow& window, const NSView& view) {
  // Returning here skips the whole subtree, so subviews of a hidden view are not drawn either.
  if (view.isHidden()) return;
  // Converting to a null view gives window coordinates, which then go to the screen and on to the
  // context.
  Box box = toContext(window.convertRectToScreen(view.convertRectToView(view.bounds(), nullptr)));
  if (auto button = dynamic_cast<const NSButton*>(&view)) drawButton(cr, *button, box);
  if (auto label = dynamic_cast<const NSTextField*>(&view)) {
    drawText(cr, NSAttributedString(label->stringValue(), {{NSForegroundColorAttributeName, label->textColor()}}),
             box.x + 2, box.y + box.height / 2, label->isEnabled());
  }
  if (auto imageView = dynamic_cast<const NSImageView*>(&view); imageView && imageView->image()) {
    drawImage(cr, *imageView->image(), box);
  }
  // Subviews come after their parent and in list order, so later ones cover earlier ones. Plain
  // container views draw nothing themselves but still pass the walk on.
  for (const auto& subview : view.subviews()) drawView(cr, window, *subview);
}

void drawTitleBar(cairo_t* cr, const NSWindow& window, const Box& frame) {
  Box bar{frame.x, frame.y, frame.width, kTitleBarHeight};
  // A transparent title bar loses only its grey band; the buttons and the title are still drawn.
  if (!window.titlebarAppearsTransparent()) {
    cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_fill(cr);
  }
  const double colors[3][3] = {{1, 0.37, 0.34}, {1, 0.74, 0.18}, {0.16, 0.79, 0.25}};
  const NSWindowButton buttons[3] = {NSWindowCloseButton, NSWindowMiniaturizeButton, NSWindowZoomButton};
  // The two arrays run in parallel. Centres lie at 13, 33 and 53 points from the left, and a
  // missing or hidden button leaves its place empty without shifting the others.
  for (int i = 0; i < 3; ++i) {
    auto button = window.standardWindowButton(buttons[i]);
    if (!button || button->isHidden()) continue;
    cairo_arc(cr, bar.x + 13 + 20 * i, bar.y + bar.height / 2, 6, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, colors[i][0], colors[i][1], colors[i][2]);
    cairo_fill(cr);
  }
  if (window.titleVisibility() == NSWindowTitleVisible && !window.title().empty()) {
    NSAttributedString title(window.title());
    double width = attributedWidth(cr, title);
    drawText(cr, title, bar.x + (bar.width - width) / 2, bar.y + bar.height / 2, true);
  }
}

}  // namespace

namespace platform_detail {

void drawWindow(const NSWindow& window, cairo_t* cr) {
  Box frame = toContext(window.frame());
  cairo_save(cr);
  cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
  // Keeps everything up to the restore inside the frame, including overhanging titles and views
  // that reach beyond the window.
  cairo_clip(cr);
  setColor(cr, window.backgroundColor());
  cairo_paint(cr);
  if (window.styleMask() & NSWindowStyleMaskTitled) drawTitleBar(cr, window, frame);
  // Drawn after the title bar, so content that extends under the bar paints over it.
  if (auto content = window.contentView()) drawView(cr, window, *content);
  cairo_restore(cr);
  // Runs after the restore, so the clip no longer applies. A window with a fully clear background
  // gets no outline.
  if (window.hasShadow() && window.backgroundColor().alphaComponent() > 0) {
    // The half-point inset centres the 1-point line inside the frame's edge, so at one pixel per
    // point it fills whole pixels instead of blurring across two.
    cairo_rectangle(cr, frame.x + 0.5, frame.y + 0.5, frame.width - 1, frame.height - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

}  // namespace platform_detail
