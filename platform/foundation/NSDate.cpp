/*
 * Converts between epochs and reads the simulated wall clock; dates are stored relative to 2001.
 */
#include "platform/foundation/NSDate.h"

#include "platform/sim/Mac.h"

NSDate NSDate::date() {
  auto& mac = sim::Mac::current();
  return dateWithTimeIntervalSince1970(mac.wallClockStart + mac.clock().now());
}

NSDate NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
  // 978307200 seconds since 1970 becomes 0, and earlier dates are negative.
  return NSDate(seconds - NSTimeIntervalSince1970);
}

NSDate NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
  return NSDate(seconds);
}
