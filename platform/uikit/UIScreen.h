#pragma once

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIKitTypes.h"

// The device's screen. Its bounds follow the interface orientation (width and height swap in
// landscape), as on the device; the portrait size and the scale are device settings.
class UIScreen : public NSObject {
  OBJC_CLASS(UIScreen, NSObject);

  static Ref<UIScreen> mainScreen();
  static void resetForTesting();

  CGRect bounds() const;
  double scale() const;
  // 0...1; out-of-range values are clamped.
  double brightness() const { return brightness_; }
  void setBrightness(double brightness);

 private:
  double brightness_ = 0.5;
};
