#pragma once
// Image views: an image drawn inside the view's frame, scaled down to fit when it is larger,
// keeping its proportions.

#include <memory>

#include "platform/appkit/NSView.h"

class NSImage;

class NSImageView : public NSView {
 public:
  using NSView::NSView;

  std::shared_ptr<NSImage> image() const { return image_; }
  void setImage(std::shared_ptr<NSImage> image) { image_ = std::move(image); }

 private:
  std::shared_ptr<NSImage> image_;
};
