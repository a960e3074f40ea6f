#pragma once
// Colours as the platform names them; components in sRGB, 0 to 1.

#include <string>

#include "platform/graphics/Geometry.h"

class NSColor {
 public:
  static NSColor clearColor() { return {"clearColor", 0, 0, 0, 0}; }
  static NSColor whiteColor() { return {"whiteColor", 1, 1, 1, 1}; }
  static NSColor blackColor() { return {"blackColor", 0, 0, 0, 1}; }
  // The system's text colour for labels, as the light appearance draws it.
  static NSColor labelColor() { return {"labelColor", 0, 0, 0, 0.85}; }
  static NSColor windowBackgroundColor() { return {"windowBackgroundColor", 0.925, 0.925, 0.925, 1}; }

  const std::string& name() const { return name_; }
  CGFloat redComponent() const { return red_; }
  CGFloat greenComponent() const { return green_; }
  CGFloat blueComponent() const { return blue_; }
  CGFloat alphaComponent() const { return alpha_; }

  friend bool operator==(const NSColor&, const NSColor&) = default;

 private:
  NSColor(std::string name, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
      : name_(std::move(name)), red_(red), green_(green), blue_(blue), alpha_(alpha) {}

  std::string name_;
  CGFloat red_, green_, blue_, alpha_;
};
