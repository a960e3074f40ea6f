#pragma once
// ISO 8601 dates with the formatter's default options: "2026-12-01T10:00:00Z" (internet date and
// time, whole seconds). Parsing takes "Z" or an offset "+01:00"; writing is always UTC.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSDate.h"

class NSISO8601DateFormatter {
 public:
  // Whole seconds, rounded down.
  std::string stringFromDate(const NSDate& date) const;
  // Nothing for any other shape or an impossible date or time ("2026-02-30", "24:00:00").
  std::optional<NSDate> dateFromString(std::string_view text) const;
};
