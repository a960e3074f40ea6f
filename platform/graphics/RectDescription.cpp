/*
 * Joins the four numbers in a fixed order and leaves the form of each to doubleDescription.
 */
#include "platform/graphics/RectDescription.h"

#include "platform/foundation/DoubleDescription.h"

std::string rectDescription(const CGRect& rect) {
  return "(" + doubleDescription(rect.origin.x) + ", " + doubleDescription(rect.origin.y) + ", " +
         doubleDescription(rect.size.width) + ", " + doubleDescription(rect.size.height) + ")";
}
