#pragma once
// The screens, in the platform's order: the first holds the origin of screen coordinates (its
// bottom-left corner).

#include <memory>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"

class NSScreen : public NSObject {
 public:
  explicit NSScreen(NSRect frame) : frame_(frame) {}

  // Read afresh at every call: screens come and go.
  static std::vector<std::shared_ptr<NSScreen>> screens();

  NSRect frame() const { return frame_; }

 private:
  NSRect frame_;
};
