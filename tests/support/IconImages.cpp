/*
 * Makes small encoded images in memory for tests. Most go through a GdkPixbuf that is filled with
 * a colour or with noise and then encoded by save, which aborts if the encoder fails. ICO files
 * with chosen directory values are put together byte by byte instead, and bitmapEntryData supplies
 * bitmap payloads for them by cutting one out of an encoder-made ICO.
 */
#include "tests/support/IconImages.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace testing_support {

namespace {

std::unique_ptr<GdkPixbuf, void (*)(void*)> filled(int width, int height, Colour colour) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, true, 8, width, height);
  // The fill value packs the channels as red, green, blue, alpha from the top byte down, so the
  // default colour becomes 0xd33333ff.
  gdk_pixbuf_fill(pixbuf, (std::uint32_t{colour.red} << 24) | (std::uint32_t{colour.green} << 16) |
                              (std::uint32_t{colour.blue} << 8) | colour.alpha);
  return {pixbuf, g_object_unref};
}

// keys and values are parallel, null-terminated lists of encoder options, or both null for none.
// The encoder allocates the buffer, so it is copied and then released with g_free.
Bytes save(GdkPixbuf* pixbuf, const char* type, char** keys, char** values) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &size, type, keys, values, &error)) {
    std::abort();  // a fixture that cannot be made is a broken test
  }
  Bytes bytes(buffer, buffer + size);
  g_free(buffer);
  return bytes;
}

// Writes the lowest byte first: 0x0102 with a count of 2 is stored as 02 01. The bytes must
// already exist, as the vector is not grown.
void putLittle(Bytes& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = (value >> (8 * i)) & 0xff;
}

}  // namespace

Bytes makePNG(int width, int height, Colour colour, std::optional<int> dpi) {
  auto pixbuf = filled(width, height, colour);
  if (!dpi) return save(pixbuf.get(), "png", nullptr, nullptr);
  // Both option values point into this string, so it has to outlive the save call.
  std::string text = std::to_string(*dpi);
  char xKey[] = "x-dpi", yKey[] = "y-dpi";
  char* keys[] = {xKey, yKey, nullptr};
  char* values[] = {text.data(), text.data(), nullptr};
  return save(pixbuf.get(), "png", keys, values);
}

Bytes makeImage(const std::string& type, int width, int height, Colour colour) {
  auto pixbuf = filled(width, height, colour);
  if (type == "jpeg" || type == "bmp") {
    // These savers take no alpha channel.
    std::unique_ptr<GdkPixbuf, void (*)(void*)> opaque(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, false, 8, width, height), g_object_unref);
    gdk_pixbuf_fill(opaque.get(), (std::uint32_t{colour.red} << 24) |
                                      (std::uint32_t{colour.green} << 16) |
                                      (std::uint32_t{colour.blue} << 8) | 0xff);
    return save(opaque.get(), type.c_str(), nullptr, nullptr);
  }
  return save(pixbuf.get(), type.c_str(), nullptr, nullptr);
}

Bytes makeNoise(const std::string& type, int width, int height) {
  const bool alpha = type == "png";
  std::unique_ptr<GdkPixbuf, void (*)(void*)> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height), g_object_unref);
  // The fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 random(42);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  // Rows may be padded, so each starts at a multiple of the stride: five RGB pixels fill 15 bytes,
  // but the next row can begin at byte 16.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const int rowBytes = width * (alpha ? 4 : 3);
  for (int row = 0; row < height; ++row) {
    for (int i = 0; i < rowBytes; ++i) pixels[row * stride + i] = static_cast<guchar>(random());
  }
  return save(pixbuf.get(), type.c_str(), nullptr, nullptr);
}

Bytes makeGIF() {
  return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
          0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
}

Bytes makeICO(const std::vector<IcoEntry>& entries) {
  // Reserves the 6-byte header and a 16-byte directory record for each entry; the image data is
  // appended behind them.
  Bytes file(6 + 16 * entries.size(), 0);
  putLittle(file, 2, 1, 2);
  putLittle(file, 4, static_cast<std::uint32_t>(entries.size()), 2);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const std::size_t at = 6 + 16 * i;
    // One byte holds the size, so 256 is stored as 0.
    file[at] = static_cast<std::uint8_t>(entry.width & 0xff);
    file[at + 1] = static_cast<std::uint8_t>(entry.height & 0xff);
    putLittle(file, at + 4, 1, 2);
    putLittle(file, at + 6, static_cast<std::uint32_t>(entry.bitCount), 2);
    putLittle(file, at + 8, static_cast<std::uint32_t>(entry.data.size()), 4);
    // The current file size is the offset at which this entry's data will start, so it must be
    // written before the insert. With two entries the first starts at 38; if it holds 100 bytes,
    // the second starts at 138.
    putLittle(file, at + 12, static_cast<std::uint32_t>(file.size()), 4);
    file.insert(file.end(), entry.data.begin(), entry.data.end());
  }
  return file;
}

Bytes bitmapEntryData(int width, int height, Colour colour) {
  Bytes ico = makeImage("ico", width, height, colour);
  // Skips the 6-byte header and the single 16-byte directory record, 22 bytes in all.
  return Bytes(ico.begin() + 22, ico.end());
}

}  // namespace testing_support
