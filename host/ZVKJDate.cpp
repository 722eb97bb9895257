/*
 * Converts between NSDate and local calendar parts through the C library's tm. Both constructors
 * fill a tm and let mktime normalise it, while formatting goes the other way through localtime_r.
 */
#include "host/ZVKJDate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVKJDate) {}

namespace {
constexpr long kPartLimit = 100000;

int part(long value) {
  return static_cast<int>(std::clamp(value, -kPartLimit, kPartLimit));
}

NSDate fromLocal(std::tm parts) {
  // A negative flag makes mktime work out daylight saving for that date, not reuse the state of
  // the day the parts came from.
  parts.tm_isdst = -1;
  return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(std::mktime(&parts)));
}

std::tm localParts(NSDate date) {
  const double seconds = date.timeIntervalSince1970();
  // floor keeps times before 1970 in the right second: -0.5 becomes -1, where a cast alone would
  // give 0. Infinite or NaN dates fall back to 0.
  const std::time_t whole =
      std::isfinite(seconds) ? static_cast<std::time_t>(std::floor(seconds)) : 0;
  std::tm parts{};
  localtime_r(&whole, &parts);
  return parts;
}
}  // namespace

NSDate ZVKJDate::dateWithYear_month_day(long year, long month, long day) {
  std::tm parts{};
  // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  parts.tm_year = part(year) - 1900;
  parts.tm_mon = part(month) - 1;
  parts.tm_mday = part(day);
  return fromLocal(parts);
}

NSDate ZVKJDate::dateWithHour_minute_sencond(long hour, long minute, long second) {
  std::tm parts = localParts(NSDate::date());
  parts.tm_hour = part(hour);
  parts.tm_min = part(minute);
  parts.tm_sec = part(second);
  return fromLocal(parts);
}

std::string ZVKJDate::formatDate(NSDate date) {
  const std::tm parts = localParts(date);
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}
