/*
 * Holds the picker's date, bounds, minute interval and count-down duration, and keeps them
 * consistent as they change. The setters used by code adjust values silently; pickDateAsUser
 * applies the same limits but also rounds the date, and sends the value-changed event if the
 * result differs. Non-finite dates and durations are refused before they reach any arithmetic.
 */
#include "platform/uikit/UIDatePicker.h"

#include <algorithm>
#include <cmath>
#include <ctime>

OBJC_IMPLEMENT(UIDatePicker) {
  using D = UIDatePicker;
  builder.method<&D::datePickerMode>("datePickerMode")
      .method<&D::setDatePickerMode>("setDatePickerMode:")
      .method<&D::preferredDatePickerStyle>("preferredDatePickerStyle")
      .method<&D::setPreferredDatePickerStyle>("setPreferredDatePickerStyle:")
      .method<&D::minuteInterval>("minuteInterval")
      .method<&D::setMinuteInterval>("setMinuteInterval:")
      .method<&D::countDownDuration>("countDownDuration")
      .method<&D::setCountDownDuration>("setCountDownDuration:");
}

namespace {
// The device's wheel size.
constexpr CGSize kDefaultSize{320, 216};
// 23 h 59 min, or 86340 seconds.
constexpr double kLongestCountDown = 23 * 3600 + 59 * 60;
}  // namespace

Ref<UIView> UIDatePicker::initWithFrame(CGRect frame) {
  // Only the size is replaced; the origin passed in is kept.
  if (frame.size == CGSizeZero) frame.size = kDefaultSize;
  return UIControl::initWithFrame(frame);
}

void UIDatePicker::setDatePickerMode(UIDatePickerMode mode) {
  // The modes are consecutive numbers, so a range check is enough; a refused value leaves the
  // current mode.
  if (mode >= UIDatePickerModeTime && mode <= UIDatePickerModeCountDownTimer) mode_ = mode;
}

void UIDatePicker::setPreferredDatePickerStyle(UIDatePickerStyle style) {
  if (style >= UIDatePickerStyleAutomatic && style <= UIDatePickerStyleInline) style_ = style;
}

void UIDatePicker::setDate_animated(NSDate date, bool) {
  // The animation flag is ignored, so the date changes at once.
  if (!std::isfinite(date.timeIntervalSince1970())) return;
  date_ = clamped(date);
}

void UIDatePicker::setMinimumDate(std::optional<NSDate> date) {
  // An empty optional passes this check and removes the bound.
  if (date && !std::isfinite(date->timeIntervalSince1970())) return;
  minimumDate_ = date;
  date_ = clamped(date_);
}

void UIDatePicker::setMaximumDate(std::optional<NSDate> date) {
  if (date && !std::isfinite(date->timeIntervalSince1970())) return;
  maximumDate_ = date;
  date_ = clamped(date_);
}

void UIDatePicker::setMinuteInterval(long minutes) {
  // The range test comes first and so keeps zero out of the modulo. 15 is accepted; 45 leaves a
  // remainder of 15 and becomes 1.
  minuteInterval_ = minutes >= 1 && minutes <= 30 && 60 % minutes == 0 ? minutes : 1;
}

void UIDatePicker::setCountDownDuration(double seconds) {
  if (!std::isfinite(seconds)) return;
  const double step = static_cast<double>(minuteInterval_) * 60;
  // Rounds down to a whole interval: at 15 minutes the step is 900, so 1000 seconds becomes 900.
  // Negative durations end at 0.
  countDownDuration_ = std::clamp(std::floor(seconds / step) * step, 0.0, kLongestCountDown);
}

bool UIDatePicker::pickDateAsUser(NSDate date) {
  if (!std::isfinite(date.timeIntervalSince1970())) return false;
  // The count-down wheels show hours and minutes only: the local time of day is the duration.
  if (mode_ == UIDatePickerModeCountDownTimer) {
    // Floored before the cast, which would otherwise truncate times before 1970 towards zero and
    // so forward.
    const auto whole = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm local{};
    localtime_r(&whole, &local);
    const double before = countDownDuration_;
    setCountDownDuration(local.tm_hour * 3600.0 + local.tm_min * 60.0);
    // Compared after the setter has rounded, so a turn within the same interval sends no event. At
    // 15 minutes, 01:37 gives 5820 seconds, stored as 5400.
    if (countDownDuration_ == before) return false;
    sendActionsForControlEvents(UIControlEventValueChanged);
    return true;
  }
  // Rounding comes before clamping so that the bounds win: with a minimum of 10:07 and 15-minute
  // steps, 10:10 rounds to 10:00 and is then raised to 10:07.
  const NSDate picked = clamped(rounded(date));
  if (picked == date_) return false;
  // Stored before the event goes out, so actions read the new date.
  date_ = picked;
  sendActionsForControlEvents(UIControlEventValueChanged);
  return true;
}

// A minimum after the maximum leaves the maximum in force, as the wheels cannot go past it.
NSDate UIDatePicker::clamped(NSDate date) const {
  if (minimumDate_ && date < *minimumDate_) date = *minimumDate_;
  if (maximumDate_ && date > *maximumDate_) date = *maximumDate_;
  return date;
}

// The wheels show whole minutes of the interval: seconds dropped, minutes rounded down.
NSDate UIDatePicker::rounded(NSDate date) const {
  const double step = static_cast<double>(minuteInterval_) * 60;
  // Steps are counted from the 1970 epoch, and floor moves earlier dates back in time too: with a
  // step of 300, 1000 becomes 900 and -100 becomes -300.
  return NSDate::dateWithTimeIntervalSince1970(std::floor(date.timeIntervalSince1970() / step) *
                                               step);
}
