/*
 * Converts between points in time and fixed-layout ISO 8601 texts. Writing splits the seconds
 * since 1970 into a UTC day and a time of day. Parsing reads digits at fixed positions, checks the
 * separators and the zone, then the ranges, and only then does the arithmetic, so a text that
 * fails one step never reaches the next.
 */
#include "platform/foundation/NSISO8601DateFormatter.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

namespace {

using namespace std::chrono;

// The number made of `count` decimal digits at `at`, or nothing when one of them is no digit.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  // A field running past the end counts as missing, so callers may ask at fixed positions in a
  // text of any length.
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool hasAt(std::string_view text, std::size_t at, char c) { return at < text.size() && text[at] == c; }

// Seconds east of UTC for "Z", "+HH:MM" or "-HH:MM" making up the whole of `zone`.
std::optional<long> zoneOffset(std::string_view zone) {
  if (zone == "Z") return 0L;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
  auto hours = digits(zone, 1, 2);
  auto minutes = digits(zone, 4, 2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  long offset = *hours * 3600L + *minutes * 60L;
  return zone[0] == '-' ? -offset : offset;
}

}  // namespace

std::string NSISO8601DateFormatter::stringFromDate(const NSDate& date) const {
  // Rounding must go down, not toward zero: -0.5 becomes -1 and prints as 1969-12-31T23:59:59Z,
  // where a plain cast would give 1970.
  auto seconds = static_cast<long long>(std::floor(date.timeIntervalSince1970()));
  sys_seconds time{std::chrono::seconds{seconds}};
  // Flooring to the day keeps the time of day from going negative before 1970: second -1 is day -1
  // plus 23:59:59.
  auto day = floor<days>(time);
  year_month_day ymd{day};
  hh_mm_ss clock{time - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

std::optional<NSDate> NSISO8601DateFormatter::dateFromString(std::string_view text) const {
  // YYYY-MM-DDTHH:MM:SS, then the zone.
  auto year = digits(text, 0, 4);
  auto month = digits(text, 5, 2);
  auto day = digits(text, 8, 2);
  auto hour = digits(text, 11, 2);
  auto minute = digits(text, 14, 2);
  auto second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (!hasAt(text, 4, '-') || !hasAt(text, 7, '-') || !hasAt(text, 10, 'T') ||
      !hasAt(text, 13, ':') || !hasAt(text, 16, ':')) {
    return std::nullopt;
  }
  // Cannot throw: the seconds were found at 17 and 18, so the text has at least 19 characters. A
  // text that ends there leaves an empty zone, which is refused.
  auto offset = zoneOffset(text.substr(19));
  if (!offset) return std::nullopt;

  year_month_day ymd{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                     std::chrono::day{static_cast<unsigned>(*day)}};
  if (!ymd.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  // The offset is subtracted because the fields are local time: 10:00:00+01:00 is 36000 - 3600 =
  // 32400 seconds into the day, 09:00 UTC.
  long long sinceEpoch = sys_days{ymd}.time_since_epoch().count() * 86400LL + *hour * 3600LL +
                         *minute * 60LL + *second - *offset;
  return NSDate::dateWithTimeIntervalSince1970(static_cast<NSTimeInterval>(sinceEpoch));
}
