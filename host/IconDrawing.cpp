/*
 * Draws an icon in memory with cairo: a filled square, then a centred letter in black or white,
 * encoded as PNG into a byte vector.
 */
#include "host/IconDrawing.h"

#include <cairo.h>

#include <memory>

namespace host {

namespace {

// Reads one colour channel as 0 to 1. Index 1 of "#3af" is "a", 10/15, and of "#33aaff" is "aa",
// 170/255, the same value. std::stoi throws when the piece is not hexadecimal, so the colour must
// be well formed.
double channel(const std::string& color, std::size_t index, std::size_t digits) {
  const std::string piece = color.substr(1 + index * digits, digits);
  const double value = std::stoi(piece, nullptr, 16);
  return digits == 1 ? value / 15.0 : value / 255.0;
}

// Cairo delivers the PNG in several pieces, so each is added to the end of the vector.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
  bytes->insert(bytes->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> letterIconPNG(const std::string& color, const std::string& letter, int pixels) {
  const std::size_t digits = color.size() == 4 ? 1 : 2;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels), &cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
  cairo_t* cr = context.get();
  const double red = channel(color, 0, digits), green = channel(color, 1, digits), blue = channel(color, 2, digits);
  cairo_set_source_rgb(cr, red, green, blue);
  cairo_paint(cr);
  if (!letter.empty()) {
    // White on dark colours, black on light ones, so the letter always reads.
    const double light = 0.299 * red + 0.587 * green + 0.114 * blue;
    // Yellow "#ff0" has lightness 0.886 and gets black ink; red "#f00" has 0.299 and gets white.
    const double ink = light > 0.6 ? 0.0 : 1.0;
    cairo_set_source_rgb(cr, ink, ink, ink);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, pixels * 0.7);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, letter.c_str(), &extents);
    // Subtracting the bearing centres the ink itself. With 32 pixels, a width of 20 and a bearing
    // of 2, the origin is 4 and the ink spans 6 to 26.
    cairo_move_to(cr, (pixels - extents.width) / 2 - extents.x_bearing,
                  (pixels - extents.height) / 2 - extents.y_bearing);
    cairo_show_text(cr, letter.c_str());
  }
  cairo_surface_flush(surface.get());
  std::vector<std::uint8_t> bytes;
  // Cairo keeps a surface's earlier errors in its status, so a surface that could not be created
  // also ends here with an empty result.
  if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS) return {};
  return bytes;
}

}  // namespace host
