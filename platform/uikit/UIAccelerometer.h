#pragma once

#include "platform/objc/ClassBuilder.h"

// The shared accelerometer. Samples are injected by tests and the application's driver and
// reach the delegate (held weakly) through the runtime selector "accelerometer:didAccelerate:"
// of the protocol "UIAccelerometerDelegate", on the calling (main) thread.
class UIAccelerometer : public NSObject {
  OBJC_CLASS(UIAccelerometer, NSObject);

  static Ref<UIAccelerometer> sharedAccelerometer();
  static void resetForTesting();

  // Seconds between samples; non-positive or non-finite values are ignored.
  double updateInterval() const { return updateInterval_; }
  void setUpdateInterval(double seconds);
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  // Delivers a sample (in g) when the device has an accelerometer and a live delegate
  // answers the selector; answers whether it was delivered.
  bool injectSample(double x, double y, double z);

 private:
  double updateInterval_ = 0.01;
  WeakRef<NSObject> delegate_;
};
