// The dialog plugin's date, time and list pickers.
#include <algorithm>
#include <cmath>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRStrings.h"
#include "host/MVRUIDateTimePickerViewController.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVKJDate.h"
#include "plugins/ui/NXNativeUI.h"

namespace {

using Json = nlohmann::ordered_json;

// A whole number option; anything but a number takes the default.
long whole(const Json& options, const char* key, long fallback) {
  const Json& value = NXNativeUI::valueIn(options, key);
  if (!value.is_number()) return fallback;
  const double number = value.get<double>();
  // Infinities and NaN have no whole value and take the fallback. Clamping comes before the cast
  // because casting a double outside the range of long is undefined: 1e20 becomes 1000000000, and
  // 5.9 becomes 5.
  return std::isfinite(number) ? static_cast<long>(std::clamp(number, -1e9, 1e9)) : fallback;
}

// A month counted from 0 by the page, from 1 by the calendar.
long month(const Json& options, const char* key, long fallback) {
  // The page's 0 becomes 1 and its 11 becomes 12. The fallback is returned without the added 1, so
  // callers pass it already counted from 1, or as 0 to mean that no month was given.
  return NXNativeUI::valueIn(options, key).is_number() ? whole(options, key, 0) + 1 : fallback;
}

}  // namespace

// With a popover object the rectangle is built from its numbers, each missing one being 0.
// Otherwise it is a 1 by 1 rectangle at the middle of the frame: a frame of 320 by 480 at the
// origin gives 160, 240, 1, 1, and no frame gives 0, 0, 1, 1.
CGRect NXNativeUI::pickerAnchor(const Json& options) const {
  const Json& popover = valueIn(options, g_mvr_string_popover);
  if (popover.is_object()) {
    return CGRectMake(static_cast<double>(whole(popover, g_mvr_string_left, 0)),
                      static_cast<double>(whole(popover, g_mvr_string_top, 0)),
                      static_cast<double>(whole(popover, g_mvr_string_width, 0)),
                      static_cast<double>(whole(popover, g_mvr_string_height, 0)));
  }
  Ref<MVRCoreAppFrame> frame = JSFrameContext();
  const CGRect bounds = frame == nullptr ? CGRectZero : frame->bounds();
  return CGRectMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds), 1, 1);
}

// Returns before the user has chosen. The key taken from the first argument links the picker to
// its entry in m_pDatePickDic, and didSelectDate or didCancleSelect later finds the callback
// through it.
void NXNativeUI::pickDate(Ref<NXMethod> method) {
  const std::string key = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
  const Json& args = method->getArgumentAtIndex(1);
  const Json& options = argAt(args, 1);
  // Without options the range runs from 1 January 1900 to 31 December 9999.
  const NSDate minimum = ZVKJDate::dateWithYear_month_day(whole(options, "startYear", 1900),
                                                          month(options, "startMonth", 1),
                                                          whole(options, "startDay", 1));
  const NSDate maximum = ZVKJDate::dateWithYear_month_day(whole(options, "endYear", 9999),
                                                          month(options, "endMonth", 12),
                                                          whole(options, "endDay", 31));
  const long year = whole(options, "setYear", 0);
  // Here 0 stands for a month that was not given. January is sent as 0 and arrives as 1, so it
  // still counts as a preset.
  const long setMonth = month(options, "setMonth", 0);
  const long day = whole(options, "setDay", 0);
  // A second pick with the same key replaces the callback of the first.
  m_pDatePickDic[key] = NXPluginParamHelper::getStringValue(argAt(args, 0));

  auto picker = objc_new<MVRUIDateTimePickerViewController>();
  picker->setPickDelegate(self());
  picker->setPickKey(key);
  picker->setTitle(textOf(valueIn(options, "title")).value_or(""));
  picker->setMinimumDate(minimum);
  picker->setMaximumDate(maximum);
  picker->setDatePickerMode(UIDatePickerModeDate);
  const bool preset = year != 0 || setMonth != 0 || day != 0;
  // When none of the three parts is given, the picker starts at the current date.
  picker->setDate(preset ? ZVKJDate::dateWithYear_month_day(year, setMonth, day) : NSDate::date());
  picker->showFormRect_inView(pickerAnchor(options), JSFrameContext());
}

void NXNativeUI::pickTime(Ref<NXMethod> method) {
  const std::string key = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
  const Json& args = method->getArgumentAtIndex(1);
  const Json& options = argAt(args, 1);
  // Presence is tested by type and not by comparing with 0, because 0 hours and 0 minutes is
  // midnight, a valid preset. Both parts must be numbers; one alone is not enough.
  const bool preset =
      valueIn(options, "__hours").is_number() && valueIn(options, "__minutes").is_number();
  const long hours = whole(options, "__hours", 0);
  const long minutes = whole(options, "__minutes", 0);
  m_pDatePickDic[key] = NXPluginParamHelper::getStringValue(argAt(args, 0));

  auto picker = objc_new<MVRUIDateTimePickerViewController>();
  picker->setPickDelegate(self());
  picker->setPickKey(key);
  picker->setTitle(textOf(valueIn(options, "title")).value_or(""));
  const NSDate initial = ZVKJDate::dateWithHour_minute_sencond(hours, minutes, 0);
  // The 24-hour form is the default. It uses UIKit's countdown mode, which shows hours and minutes
  // without an AM/PM column; the other form uses the time mode.
  if (NXPluginParamHelper::getBoolValueInDict_forKey_defalut(options, "is24Hour", true)) {
    picker->setDatePickerMode(UIDatePickerModeCountDownTimer);
    if (preset) {
      // The duration is in seconds: 2 hours and 30 minutes give 7200 + 1800 = 9000.
      picker->setCountDownDuration(static_cast<double>(hours) * 3600 +
                                   static_cast<double>(minutes) * 60);
      picker->setDate(initial);
    }
  } else {
    picker->setDatePickerMode(UIDatePickerModeTime);
    if (preset) picker->setDate(initial);
  }
  picker->showFormRect_inView(pickerAnchor(options), JSFrameContext());
}

// The callback of the pick this picker was opened for, taken out of the table. Each picker
// answers its own entry, so two pending picks never answer each other.
std::string NXNativeUI::takePick(const Ref<NSObject>& picker) {
  // A picker of another type, or one whose entry is already gone, gives an empty id.
  auto controller = std::dynamic_pointer_cast<MVRUIDateTimePickerViewController>(picker);
  if (controller == nullptr) return "";
  auto found = m_pDatePickDic.find(controller->pickKey());
  if (found == m_pDatePickDic.end()) return "";
  // The id is copied before the erase, which destroys the string that found refers to.
  std::string callbackId = found->second;
  m_pDatePickDic.erase(found);
  return callbackId;
}

void NXNativeUI::didSelectDate(const Ref<NSObject>& picker, NSDate date) {
  // Taking the entry out before answering means a repeated report from the same picker no longer
  // finds this callback.
  const std::string callbackId = takePick(picker);
  toSucessCallback_withJSON(callbackId, Json(ZVKJDate::formatDate(date)));
}

void NXNativeUI::didCancleSelect(const Ref<NSObject>& picker) {
  const std::string callbackId = takePick(picker);
  // A cancelled pick is answered through the error callback, so the page can tell it from a chosen
  // date.
  toErrorCallback_withCode(callbackId, -2);
}

void NXNativeUI::showPicker(Ref<NXMethod> method) {
  // A list picker still on screen wins and the new request is dropped; updatePicker is the way to
  // change its data.
  if (listPicker() != nullptr) return;
  const std::string cancelId = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(1));
  const std::string confirmId = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(2));
  const std::string changeId = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(3));
  auto picker = objc_new<ZVNXPickerView>();
  // The handlers hold the plugin weakly, so the picker does not keep it alive. Each one locks the
  // reference first and does nothing if the plugin is gone.
  WeakRef<NXNativeUI> weak = self();
  picker->setCancelBlock([weak, cancelId] {
    if (Ref<NXNativeUI> me = weak.lock()) me->toSucessCallback_withJSON(cancelId, Json(0));
  });
  picker->setConfirmBlock([weak, confirmId](const Json& values) {
    if (Ref<NXNativeUI> me = weak.lock()) me->toSucessCallback_withJSON(confirmId, values);
  });
  picker->setChangeBlock([weak, changeId](const Json& values) {
    if (Ref<NXNativeUI> me = weak.lock()) {
      // Changes can be reported many times before the user confirms, so this callback is kept,
      // unlike those for cancel and confirm.
      me->toSucessCallback_withJSON_keepCallback(changeId, values, true);
    }
  });
  // The data holds a pointer into the method's arguments, so it is passed along with the method it
  // belongs to.
  picker->showWithData(ZVNXPickerView::Data(method, &method->getArgumentAtIndex(0)));
  pickerView_ = picker;
}

void NXNativeUI::updatePicker(Ref<NXMethod> method) {
  if (Ref<ZVNXPickerView> picker = listPicker())
    picker->updateData(ZVNXPickerView::Data(method, &method->getArgumentAtIndex(0)));
}

// The reference is weak, and a picker that still exists but has left the screen also counts as
// none. That lets showPicker open a new one after the last was dismissed.
Ref<ZVNXPickerView> NXNativeUI::listPicker() const {
  Ref<ZVNXPickerView> picker = pickerView_.lock();
  return picker != nullptr && picker->isOnScreen() ? picker : nullptr;
}
