#pragma once
// Points in time as NSDate holds them: seconds since the reference date (2001-01-01 00:00:00 UTC).
// "Now" is the simulated Mac's wall clock: its start date plus the seconds its clock has run.

#include <compare>

using NSTimeInterval = double;

// Seconds from 1970-01-01 to the reference date.
inline constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200.0;

class NSDate {
 public:
  // `Date()`: the current date and time.
  static NSDate date();
  static NSDate dateWithTimeIntervalSince1970(NSTimeInterval seconds);
  static NSDate dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);

  NSTimeInterval timeIntervalSinceReferenceDate() const { return sinceReferenceDate_; }
  NSTimeInterval timeIntervalSince1970() const { return sinceReferenceDate_ + NSTimeIntervalSince1970; }
  // Positive when this date is later than `other`.
  NSTimeInterval timeIntervalSinceDate(const NSDate& other) const {
    return sinceReferenceDate_ - other.sinceReferenceDate_;
  }

  friend auto operator<=>(const NSDate&, const NSDate&) = default;

 private:
  explicit NSDate(NSTimeInterval sinceReferenceDate) : sinceReferenceDate_(sinceReferenceDate) {}
  NSTimeInterval sinceReferenceDate_ = 0;
};
