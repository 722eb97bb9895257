#pragma once

#include <optional>
#include <string>

#include "host/MVRUIDateTimePickerViewControllerDelegate.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UIViewController.h"

// The host's date and time picker: on a phone a bottom sheet over a dim backdrop (a bar with
// "Cancel", the title and "OK", the wheels below); on a tablet a popover at the given rectangle.
// "OK" reports the date shown (in count-down mode, today at the chosen hours and minutes);
// "Cancel" and a tap on the backdrop report a cancel. Either dismisses it. Main thread only.
class MVRUIDateTimePickerViewController final : public UIViewController {
  OBJC_CLASS(MVRUIDateTimePickerViewController, UIViewController);

  Ref<NSObject> init() override;

  Ref<NSObject> pickDelegate() const { return delegate_.lock(); }
  void setPickDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  // The page entry this pick answers.
  const std::string& pickKey() const { return pickKey_; }
  void setPickKey(const std::string& key) { pickKey_ = key; }
  const Ref<UIDatePicker>& datePicker() const { return picker_; }
  void setMinimumDate(std::optional<NSDate> date) { picker_->setMinimumDate(date); }
  void setMaximumDate(std::optional<NSDate> date) { picker_->setMaximumDate(date); }
  void setDate(NSDate date) { picker_->setDate(date); }
  void setDatePickerMode(UIDatePickerMode mode) { picker_->setDatePickerMode(mode); }
  void setCountDownDuration(double seconds) { picker_->setCountDownDuration(seconds); }

  // Presents itself over what shows; `rect` (in `view`) anchors the tablet's popover.
  void showFormRect_inView(CGRect rect, const Ref<UIView>& view);
  void loadView() override;

  static constexpr double kPanelHeight = 260;
  static constexpr double kBarHeight = 44;

 private:
  void finish(bool picked);
  NSDate pickedDate() const;

  WeakRef<NSObject> delegate_;
  std::string pickKey_;
  Ref<UIDatePicker> picker_;
  bool finished_ = false;
};
