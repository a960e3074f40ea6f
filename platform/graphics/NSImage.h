#pragma once
// A decoded image, as NSImage: made from bytes or from a file, in PNG, ICO, GIF, JPEG, BMP or
// TIFF. Its size is in points: the pixel size at 72 dots per inch, scaled by the resolution a PNG
// states; an ICO has the size of its largest entry, the one decoded.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"

class NSImage : public NSObject {
 public:
  // `NSImage(data:)`: nothing when the bytes are no complete image of a format read here.
  static std::shared_ptr<NSImage> initWithData(std::span<const std::uint8_t> data);
  // `NSImage(contentsOfFile:)` by macOS path, read through the file manager (so the read is
  // counted); nothing for a missing file, a folder, or a file that is no image.
  static std::shared_ptr<NSImage> initWithContentsOfFile(std::string_view path);

  NSSize size() const { return size_; }
  int pixelsWide() const { return pixelsWide_; }
  int pixelsHigh() const { return pixelsHigh_; }
  // Straight (not premultiplied) RGBA, 8 bits a channel, rows top to bottom without padding.
  const std::vector<std::uint8_t>& rgbaPixels() const { return rgba_; }
  // The macOS path of the file the image was read from; nothing for an image made from bytes.
  const std::optional<std::string>& sourcePath() const { return sourcePath_; }

  // "<NSImage 0x... Size={16, 16} RepProvider=<...> Reps=(NSBitmapImageRep 0x... ...)>"
  std::string description() const override;

 private:
  NSImage() = default;

  NSSize size_;
  int pixelsWide_ = 0;
  int pixelsHigh_ = 0;
  bool hasAlpha_ = false;
  std::string format_;  // the decoder's name: "png", "ico", "gif", "jpeg", "bmp", "tiff"
  std::vector<std::uint8_t> rgba_;
  std::optional<std::string> sourcePath_;
};
