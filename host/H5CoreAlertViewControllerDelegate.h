#pragma once

#include "platform/objc/NSObject.h"

// Hears which button of a custom alert was tapped (main thread). `controller` is the
// H5CoreAlertViewController; the index is the button's place in the list it was made with.
class H5CoreAlertViewControllerDelegate {
 public:
  virtual ~H5CoreAlertViewControllerDelegate() = default;
  virtual void alertViewController_clickedButtonAtIndex(const Ref<NSObject>& controller,
                                                        long index) = 0;
};
