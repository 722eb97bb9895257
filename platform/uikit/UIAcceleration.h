#pragma once

#include "platform/objc/ClassBuilder.h"

// One accelerometer sample: each axis in g, and the time it was taken in seconds of the run
// loop's monotonic clock.
class UIAcceleration : public NSObject {
  OBJC_CLASS(UIAcceleration, NSObject);

  static Ref<UIAcceleration> make(double x, double y, double z, double timestamp);

  double x() const { return x_; }
  double y() const { return y_; }
  double z() const { return z_; }
  double timestamp() const { return timestamp_; }

 private:
  double x_ = 0;
  double y_ = 0;
  double z_ = 0;
  double timestamp_ = 0;
};
