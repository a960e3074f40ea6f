#include "platform/graphics/NSImage.h"

#include <fmt/format.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/IcoDirectory.h"
#include "platform/graphics/ImageHeader.h"

namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, GObjectUnref>;
using Loader = std::unique_ptr<GdkPixbufLoader, GObjectUnref>;

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// The loader for the bytes, by their signature. Only the formats favicons come in are read, so
// unrelated loaders (SVG, XPM, TGA without a signature) never see the bytes.
const char* sniffFormat(std::span<const std::uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n"sv)) return "png";
  if (startsWith(bytes, "GIF87a"sv) || startsWith(bytes, "GIF89a"sv)) return "gif";
  if (startsWith(bytes, "\xff\xd8\xff"sv)) return "jpeg";
  if (startsWith(bytes, "BM"sv)) return "bmp";
  if (startsWith(bytes, "II*\0"sv) || startsWith(bytes, "MM\0*"sv)) return "tiff";
  if (graphics_detail::looksLikeIco(bytes)) return "ico";
  return nullptr;
}

void markRows(GdkPixbufLoader* loader, int, int y, int, int height, gpointer data) {
  auto& rows = *static_cast<std::vector<bool>*>(data);
  if (rows.empty()) {
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    if (!pixbuf) return;
    rows.assign(static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf)), false);
  }
  const int end = std::min(y + height, static_cast<int>(rows.size()));
  for (int row = std::max(y, 0); row < end; ++row) rows[static_cast<std::size_t>(row)] = true;
}

// A whole image or nothing. A loader that reports an error at any point gives nothing. The PNG,
// JPEG and BMP loaders hand back a partly filled pixbuf without an error when the data stops
// early, so for them every row must have been decoded (a JPEG cut short still passes: libjpeg
// ends it in grey, writing every row); the GIF loader reports truncation itself (and a GIF frame
// may rightly cover only part of the image), the TIFF and ICO loaders decode only whole data.
Pixbuf decode(std::span<const std::uint8_t> bytes, const char* type) {
  GError* error = nullptr;
  Loader loader(gdk_pixbuf_loader_new_with_type(type, &error));
  if (!loader) {
    g_clear_error(&error);
    return nullptr;
  }
  std::vector<bool> rows;
  const bool everyRowMustArrive = std::strcmp(type, "gif") != 0;
  if (everyRowMustArrive)
    g_signal_connect(loader.get(), "area-updated", G_CALLBACK(markRows), &rows);
  bool ok = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
  g_clear_error(&error);
  ok = gdk_pixbuf_loader_close(loader.get(), &error) && ok;
  g_clear_error(&error);
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) return nullptr;
  if (everyRowMustArrive &&
      (rows.size() != static_cast<std::size_t>(gdk_pixbuf_get_height(pixbuf)) ||
       std::find(rows.begin(), rows.end(), false) != rows.end())) {
    return nullptr;
  }
  return Pixbuf(GDK_PIXBUF(g_object_ref(pixbuf)));
}

// The resolution a PNG states, as the loader reports it; nothing when it states none.
std::optional<double> statedDPI(GdkPixbuf* pixbuf, const char* option) {
  const char* text = gdk_pixbuf_get_option(pixbuf, option);
  if (!text) return std::nullopt;
  int dpi = 0;
  auto [end, ec] = std::from_chars(text, text + std::strlen(text), dpi);
  if (ec != std::errc() || dpi <= 0) return std::nullopt;
  return dpi;
}

}  // namespace

std::shared_ptr<NSImage> NSImage::initWithData(std::span<const std::uint8_t> data) {
  const char* format = sniffFormat(data);
  if (!format) return nullptr;

  Pixbuf pixbuf;
  bool scaleByStatedResolution = false;
  if (std::strcmp(format, "ico") == 0) {
    auto entry = graphics_detail::largestIcoEntry(data);
    if (!entry) return nullptr;
    if (entry->holdsPNG) {
      if (!graphics_detail::headerIsSafeToDecode(entry->bytes, "png")) return nullptr;
      pixbuf = decode(entry->bytes, "png");
    } else {
      if (!graphics_detail::icoBitmapHeaderIsSafeToDecode(entry->bytes)) return nullptr;
      pixbuf = decode(graphics_detail::singleEntryIco(*entry), "ico");
    }
  } else {
    // Refused before decoding: a damaged header can make the decoder ask for gigabytes.
    if (!graphics_detail::headerIsSafeToDecode(data, format)) return nullptr;
    pixbuf = decode(data, format);
    scaleByStatedResolution = std::strcmp(format, "png") == 0;
  }
  if (!pixbuf) return nullptr;
  if (gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8) {
    return nullptr;
  }

  std::shared_ptr<NSImage> image(new NSImage);
  image->format_ = format;
  image->hasAlpha_ = gdk_pixbuf_get_has_alpha(pixbuf.get());
  if (!image->hasAlpha_) {
    Pixbuf withAlpha(gdk_pixbuf_add_alpha(pixbuf.get(), false, 0, 0, 0));
    if (!withAlpha) return nullptr;
    pixbuf = std::move(withAlpha);
  }
  const int width = gdk_pixbuf_get_width(pixbuf.get());
  const int height = gdk_pixbuf_get_height(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const std::uint8_t* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  image->rgba_.resize(rowBytes * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    std::memcpy(image->rgba_.data() + rowBytes * row,
                pixels + static_cast<std::size_t>(stride) * row, rowBytes);
  }
  image->pixelsWide_ = width;
  image->pixelsHigh_ = height;
  image->size_ = NSSize{static_cast<double>(width), static_cast<double>(height)};
  if (scaleByStatedResolution) {
    if (auto dpi = statedDPI(pixbuf.get(), "x-dpi")) image->size_.width = width * 72.0 / *dpi;
    if (auto dpi = statedDPI(pixbuf.get(), "y-dpi")) image->size_.height = height * 72.0 / *dpi;
  }
  return image;
}

std::shared_ptr<NSImage> NSImage::initWithContentsOfFile(std::string_view path) {
  auto bytes = NSFileManager::defaultManager().contentsAtPath(path);
  if (!bytes) return nullptr;
  auto image = initWithData(*bytes);
  if (image) image->sourcePath_ = std::string(path);
  return image;
}

std::string NSImage::description() const {
  const auto* rep = static_cast<const void*>(rgba_.data());
  return fmt::format(
      "<NSImage {} Size={{{}, {}}} RepProvider=<NSImageArrayRepProvider: {}, reps:1> "
      "Reps=(NSBitmapImageRep {} Size={{{}, {}}} BPS=8 BPP=32 Pixels={}x{} Alpha={} Planar=NO "
      "Format={})>",
      static_cast<const void*>(this), size_.width, size_.height, static_cast<const void*>(&rgba_),
      rep, size_.width, size_.height, pixelsWide_, pixelsHigh_, hasAlpha_ ? "YES" : "NO", format_);
}
