/*
 * Wraps one of four plain structs in a shared, read-only object and copies it out again. The type
 * tag chosen at creation decides which member holds the data; the others keep their defaults.
 * Reading and describing both go by that tag, so a new type needs a case in each switch here.
 */
#include "platform/accessibility/AXValue.h"

#include <cstdio>

// The untyped pointer is cast by `type` alone, so the caller must pass a struct of exactly that
// type.
AXValueRef AXValueCreate(AXValueType type, const void* value) {
  if (!value) return nullptr;
  auto result = std::shared_ptr<AXValue>(new AXValue);
  result->type_ = type;
  switch (type) {
    case kAXValueCGPointType:
      result->point_ = *static_cast<const CGPoint*>(value);
      break;
    case kAXValueCGSizeType:
      result->size_ = *static_cast<const CGSize*>(value);
      break;
    case kAXValueCGRectType:
      result->rect_ = *static_cast<const CGRect*>(value);
      break;
    case kAXValueCFRangeType:
      result->range_ = *static_cast<const CFRange*>(value);
      break;
    // The illegal type, or a number outside the enum, discards the half-made object.
    default:
      return nullptr;
  }
  return result;
}

// A null value reads as the illegal type.
AXValueType AXValueGetType(const AXValueRef& value) {
  return value ? value->type() : kAXValueIllegalType;
}

bool AXValueGetValue(const AXValueRef& value, AXValueType type, void* out) {
  // The tag must match before the cast, so asking a point for its size returns false and leaves
  // `out` untouched.
  if (!value || !out || value->type_ != type) return false;
  switch (type) {
    case kAXValueCGPointType:
      *static_cast<CGPoint*>(out) = value->point_;
      return true;
    case kAXValueCGSizeType:
      *static_cast<CGSize*>(out) = value->size_;
      return true;
    case kAXValueCGRectType:
      *static_cast<CGRect*>(out) = value->rect_;
      return true;
    case kAXValueCFRangeType:
      *static_cast<CFRange*>(out) = value->range_;
      return true;
    default:
      return false;
  }
}

// `%f` prints six decimals: the point (10, 20) reads "x:10.000000 y:20.000000".
std::string AXValue::description() const {
  char text[160];
  switch (type_) {
    case kAXValueCGPointType:
      std::snprintf(text, sizeof text, "<AXValue> {value = x:%f y:%f type = kAXValueCGPointType}",
                    point_.x, point_.y);
      break;
    case kAXValueCGSizeType:
      std::snprintf(text, sizeof text, "<AXValue> {value = w:%f h:%f type = kAXValueCGSizeType}",
                    size_.width, size_.height);
      break;
    case kAXValueCGRectType:
      std::snprintf(text, sizeof text,
                    "<AXValue> {value = x:%f y:%f w:%f h:%f type = kAXValueCGRectType}",
                    rect_.origin.x, rect_.origin.y, rect_.size.width, rect_.size.height);
      break;
    case kAXValueCFRangeType:
      std::snprintf(text, sizeof text,
                    "<AXValue> {value = pos:%ld len:%ld type = kAXValueCFRangeType}",
                    range_.location, range_.length);
      break;
    default:
      std::snprintf(text, sizeof text, "<AXValue> {type = kAXValueIllegalType}");
      break;
  }
  return text;
}
