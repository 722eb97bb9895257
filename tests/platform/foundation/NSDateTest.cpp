/*
 * Checks how a date becomes ISO 8601 or strftime-style text in UTC and local time, and that the
 * current date follows the run loop clock. Both parts touch process-wide state, the TZ variable
 * and the clock mode, so each test puts back what it changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/RunLoopClock.h"

namespace {

// Pins the local zone for one test and puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(NSDateTest, FormatsIso8601InUtcAndLocalTime) {
  // POSIX TZ offsets count westward, hence the minus sign for an eastern zone.
  ScopedTimeZone zone("XST-5:30");  // five and a half hours east of UTC
  struct Case {
    double seconds;
    NSDate::Zone zone;
    bool fractional;
    const char* text;
  };
  // With a fraction, milliseconds round and may carry: .9996 becomes the next second, 21.000.
  // Without one the fraction is cut and 20 stays. Negative times go down to the earlier second, so
  // -0.5 is 23:59:59.500.
  const Case cases[] = {
      {1'700'000'000, NSDate::Zone::utc, false, "2023-11-14T22:13:20Z"},
      {1'700'000'000.1237, NSDate::Zone::utc, true, "2023-11-14T22:13:20.124Z"},
      {1'700'000'000.9996, NSDate::Zone::utc, true, "2023-11-14T22:13:21.000Z"},
      {1'700'000'000.9996, NSDate::Zone::utc, false, "2023-11-14T22:13:20Z"},
      {-0.5, NSDate::Zone::utc, true, "1969-12-31T23:59:59.500Z"},
      {1'700'000'000, NSDate::Zone::local, false, "2023-11-15T03:43:20+05:30"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(c.seconds).iso8601(c.zone, c.fractional),
              c.text);
  }
  const NSDate date = NSDate::dateWithTimeIntervalSince1970(1'700'000'000);
  EXPECT_EQ(date.format("%Y/%m/%d %H:%M", NSDate::Zone::local), "2023/11/15 03:43");
  EXPECT_EQ(date.format("%H:%M:%S", NSDate::Zone::utc), "22:13:20");
  EXPECT_EQ(date.format(""), "");
}

TEST(NSDateTest, NowComesFromTheRunLoopClock) {
  RunLoopClock::useVirtual(1'000);
  const NSDate start = NSDate::date();
  EXPECT_EQ(start.timeIntervalSince1970(), 1'000);
  RunLoopClock::advance(90);
  EXPECT_EQ(start.timeIntervalSinceNow(), -90);
  EXPECT_EQ(NSDate::date().timeIntervalSinceDate(start), 90);
  EXPECT_LT(start, start.dateByAddingTimeInterval(1));
  RunLoopClock::useReal();
}

}  // namespace
