#pragma once
// Accessibility values: a point, size, rectangle or range wrapped for an attribute.

#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

using CFIndex = long;

struct CFRange {
  CFIndex location = 0;
  CFIndex length = 0;
  friend bool operator==(const CFRange&, const CFRange&) = default;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

enum AXValueType {
  kAXValueIllegalType = 0,
  kAXValueCGPointType = 1,
  kAXValueCGSizeType = 2,
  kAXValueCGRectType = 3,
  kAXValueCFRangeType = 4,
};

class AXValue {
 public:
  AXValueType type() const { return type_; }
  // The platform's description of the value object.
  std::string description() const;

 private:
  friend std::shared_ptr<const AXValue> AXValueCreate(AXValueType, const void*);
  friend bool AXValueGetValue(const std::shared_ptr<const AXValue>&, AXValueType, void*);
  AXValueType type_ = kAXValueIllegalType;
  CGPoint point_;
  CGSize size_;
  CGRect rect_;
  CFRange range_;
};

using AXValueRef = std::shared_ptr<const AXValue>;

// Wraps the struct `value` points to (CGPoint, CGSize, CGRect or CFRange by `type`); null for an
// illegal type or a null pointer.
AXValueRef AXValueCreate(AXValueType type, const void* value);
AXValueType AXValueGetType(const AXValueRef& value);
// Copies the struct out when `type` is the value's type; false otherwise.
bool AXValueGetValue(const AXValueRef& value, AXValueType type, void* out);
