#pragma once

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/KeyValueObservers.h"
#include "platform/uikit/UIKitTypes.h"

// The device's screen. Its bounds follow the interface orientation (width and height swap in
// landscape), as on the device; the portrait size and the scale are device settings.
class UIScreen : public NSObject {
  OBJC_CLASS(UIScreen, NSObject);

  static Ref<UIScreen> mainScreen();
  static void resetForTesting();

  CGRect bounds() const;
  double scale() const;
  // 0...1; out-of-range values are clamped. Observable as "brightness" (each change).
  double brightness() const { return brightness_; }
  void setBrightness(double brightness);
  void addObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath,
                              KeyValueObservers::Handler handler);
  void removeObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath);

 private:
  double brightness_ = 0.5;
  KeyValueObservers observers_;
};
