#pragma once

#include <string>

#include "platform/foundation/NSDate.h"
#include "platform/objc/NSObject.h"

// Dates from calendar parts in the device's time zone. Parts out of range are normalised as
// the calendar does (month 13 is January of the next year, day 0 the last day of the month
// before); parts beyond ±100000 are clamped first so the sums cannot overflow.
class ZVKJDate final : public NSObject {
  OBJC_CLASS(ZVKJDate, NSObject);

  // Midnight of that day; `month` counts from 1.
  static NSDate dateWithYear_month_day(long year, long month, long day);
  // That time of the current day.
  static NSDate dateWithHour_minute_sencond(long hour, long minute, long second);
  // "yyyy/MM/dd HH:mm:ss" in the device's time zone, 24-hour, Western digits.
  static std::string formatDate(NSDate date);
};
