#pragma once

#include "platform/foundation/NSDate.h"
#include "platform/objc/NSObject.h"

// Hears how a date or time pick ended, on the main thread, once per pick. `picker` is the
// MVRUIDateTimePickerViewController that asked, so each pick finds its own page entry.
class MVRUIDateTimePickerViewControllerDelegate {
 public:
  virtual ~MVRUIDateTimePickerViewControllerDelegate() = default;
  virtual void didSelectDate(const Ref<NSObject>& picker, NSDate date) = 0;
  virtual void didCancleSelect(const Ref<NSObject>& picker) = 0;
};
