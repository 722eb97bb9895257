#pragma once

#include <compare>
#include <string>

// A point in time as seconds since 1970 (fractions allowed), taken from the run loop clock's
// wall time so that tests under the virtual clock see virtual dates.
class NSDate {
 public:
  enum class Zone { utc, local };

  static NSDate date();
  static NSDate dateWithTimeIntervalSince1970(double seconds) { return NSDate(seconds); }

  double timeIntervalSince1970() const { return seconds_; }
  double timeIntervalSinceDate(const NSDate& other) const { return seconds_ - other.seconds_; }
  double timeIntervalSinceNow() const;
  NSDate dateByAddingTimeInterval(double seconds) const { return NSDate(seconds_ + seconds); }

  // "2023-11-14T22:13:20Z" in UTC, "2023-11-14T23:13:20+01:00" in local time; with fractional
  // seconds, milliseconds after the seconds.
  std::string iso8601(Zone zone = Zone::utc, bool fractionalSeconds = false) const;
  // A strftime pattern, e.g. "%Y-%m-%d %H:%M:%S".
  std::string format(const std::string& pattern, Zone zone = Zone::local) const;

  auto operator<=>(const NSDate&) const = default;

 private:
  explicit NSDate(double seconds) : seconds_(seconds) {}

  double seconds_;
};
