/*
 * Reads the current time from the run loop clock and turns dates into text. Formatting reduces the
 * date to a whole second, expands it into calendar parts in UTC or local time and passes those to
 * strftime; ISO text then gains optional milliseconds and the zone offset.
 */
#include "platform/foundation/NSDate.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/foundation/NumberCast.h"
#include "platform/foundation/RunLoopClock.h"

namespace {

std::tm brokenDown(std::time_t seconds, NSDate::Zone zone) {
  std::tm parts{};
  if (zone == NSDate::Zone::utc) {
    // The _r variants fill our own struct instead of a static buffer shared between threads.
    gmtime_r(&seconds, &parts);
  } else {
    localtime_r(&seconds, &parts);
  }
  return parts;
}

std::string strftimeText(const char* pattern, const std::tm& parts) {
  // strftime answers 0 both for an empty result and a short buffer: grow a few times.
  for (std::size_t size = 64; size <= 64 * 1024; size *= 4) {
    std::vector<char> buffer(size);
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), pattern, &parts);
    if (length > 0) return std::string(buffer.data(), length);
  }
  return {};
}

// tm_gmtoff counts seconds east of UTC: 19800 is 330 minutes, hence "+05:30". A local zone at
// offset zero also prints "Z".
std::string offsetText(const std::tm& parts) {
  if (parts.tm_gmtoff == 0) return "Z";
  const long minutes = std::labs(parts.tm_gmtoff) / 60;
  char text[8];
  std::snprintf(text, sizeof text, "%c%02ld:%02ld", parts.tm_gmtoff < 0 ? '-' : '+',
                minutes / 60 % 100, minutes % 60);
  return text;
}

}  // namespace

NSDate NSDate::date() {
  return NSDate(RunLoopClock::wallNow());
}

double NSDate::timeIntervalSinceNow() const {
  return seconds_ - RunLoopClock::wallNow();
}

std::string NSDate::iso8601(Zone zone, bool fractionalSeconds) const {
  // Whole milliseconds first, so that rounding can never produce ".1000".
  const auto millis = nx_saturate<long long>(std::round(seconds_ * 1000.0));
  long long whole = millis / 1000;
  long long fraction = millis % 1000;
  // Division truncates towards zero, so times before 1970 need a borrow: -250 ms splits into 0 and
  // -250, corrected to -1 and 750.
  if (fraction < 0) {
    fraction += 1000;
    --whole;
  }
  // Without milliseconds the unrounded value is floored: 1.9996 prints second 1, though its
  // rounded milliseconds would give 2.
  if (!fractionalSeconds) whole = nx_saturate<long long>(std::floor(seconds_));
  const std::tm parts = brokenDown(static_cast<std::time_t>(whole), zone);
  std::string text = strftimeText("%Y-%m-%dT%H:%M:%S", parts);
  if (fractionalSeconds) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03lld", fraction);
    text += digits;
  }
  return text + offsetText(parts);
}

std::string NSDate::format(const std::string& pattern, Zone zone) const {
  if (pattern.empty()) return {};
  return strftimeText(pattern.c_str(),
                      brokenDown(static_cast<std::time_t>(std::floor(seconds_)), zone));
}
