#pragma once

#include <optional>

#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIControl.h"

using UIDatePickerMode = long;
inline constexpr UIDatePickerMode UIDatePickerModeTime = 0;
inline constexpr UIDatePickerMode UIDatePickerModeDate = 1;
inline constexpr UIDatePickerMode UIDatePickerModeDateAndTime = 2;
inline constexpr UIDatePickerMode UIDatePickerModeCountDownTimer = 3;

using UIDatePickerStyle = long;
inline constexpr UIDatePickerStyle UIDatePickerStyleAutomatic = 0;
inline constexpr UIDatePickerStyle UIDatePickerStyleWheels = 1;
inline constexpr UIDatePickerStyle UIDatePickerStyleCompact = 2;
inline constexpr UIDatePickerStyle UIDatePickerStyleInline = 3;

// A date (or time, or count-down) chooser; the user's changes send the value-changed event. The
// date always lies within the minimum and maximum dates; what the user picks is also rounded to the
// minute interval. Main thread only.
class UIDatePicker : public UIControl {
  OBJC_CLASS(UIDatePicker, UIControl);

  Ref<UIView> initWithFrame(CGRect frame) override;

  UIDatePickerMode datePickerMode() const { return mode_; }
  // Unknown modes are refused.
  void setDatePickerMode(UIDatePickerMode mode);
  UIDatePickerStyle preferredDatePickerStyle() const { return style_; }
  void setPreferredDatePickerStyle(UIDatePickerStyle style);

  NSDate date() const { return date_; }
  // Clamped into [minimumDate, maximumDate]; no value-changed event (code, not the user).
  void setDate(NSDate date) { setDate_animated(date, false); }
  void setDate_animated(NSDate date, bool animated);
  std::optional<NSDate> minimumDate() const { return minimumDate_; }
  // The date moves into the new range.
  void setMinimumDate(std::optional<NSDate> date);
  std::optional<NSDate> maximumDate() const { return maximumDate_; }
  void setMaximumDate(std::optional<NSDate> date);
  // Minutes between selectable times: a divisor of 60 from 1 to 30; anything else is 1.
  long minuteInterval() const { return minuteInterval_; }
  void setMinuteInterval(long minutes);
  // Seconds, for the count-down mode: 0 to 23 h 59 min, whole minutes of the interval.
  double countDownDuration() const { return countDownDuration_; }
  void setCountDownDuration(double seconds);

  // The user turns the wheels to `date`: rounded to the minute interval, kept in range (in
  // count-down mode its local hours and minutes become the duration), and
  // a value-changed event when it differs from the date shown. Answers whether it changed.
  bool pickDateAsUser(NSDate date);

 private:
  NSDate clamped(NSDate date) const;
  NSDate rounded(NSDate date) const;

  UIDatePickerMode mode_ = UIDatePickerModeDateAndTime;
  UIDatePickerStyle style_ = UIDatePickerStyleAutomatic;
  NSDate date_ = NSDate::date();
  std::optional<NSDate> minimumDate_;
  std::optional<NSDate> maximumDate_;
  long minuteInterval_ = 1;
  double countDownDuration_ = 0;
};
