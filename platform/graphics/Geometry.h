/*
 * Plain value types for points, sizes and rectangles, with small inline functions that read their
 * edges and test containment and overlap. A rectangle stores an origin and a size, so its maximum
 * edges are computed on request, and both tests are built on those edge functions.
 */
#pragma once
// Points, sizes and rectangles in screen points (origin bottom left, y up), as Core Graphics has them.

#include <cmath>

using CGFloat = double;

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  // Compares the doubles exactly, so coordinates that differ by a rounding error are unequal.
  friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
  friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  friend bool operator==(const CGRect&, const CGRect&) = default;
};

using NSPoint = CGPoint;
using NSSize = CGSize;
using NSRect = CGRect;

inline constexpr CGRect CGRectZero{};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRect{{x, y}, {width, height}};
}
inline CGFloat CGRectGetMinX(const CGRect& r) { return r.origin.x; }
inline CGFloat CGRectGetMinY(const CGRect& r) { return r.origin.y; }
inline CGFloat CGRectGetMaxX(const CGRect& r) { return r.origin.x + r.size.width; }
inline CGFloat CGRectGetMaxY(const CGRect& r) { return r.origin.y + r.size.height; }
inline CGFloat CGRectGetWidth(const CGRect& r) { return r.size.width; }
inline CGFloat CGRectGetHeight(const CGRect& r) { return r.size.height; }

// Minimum edges inclusive, maximum edges exclusive, like the platform.
inline bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
  // With half-open edges a point on the border shared by two adjoining rectangles lies in just one
  // of them, and a rectangle of zero width or height contains no point.
  return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
         p.y < CGRectGetMaxY(r);
}
inline bool NSPointInRect(const NSPoint& p, const NSRect& r) { return CGRectContainsPoint(r, p); }

inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) {
  // The comparisons are strict, so touching is not overlapping: x from 0 to 10 and x from 10 to 15
  // fail on 10 < 10.
  return CGRectGetMinX(a) < CGRectGetMaxX(b) && CGRectGetMinX(b) < CGRectGetMaxX(a) &&
         CGRectGetMinY(a) < CGRectGetMaxY(b) && CGRectGetMinY(b) < CGRectGetMaxY(a);
}
