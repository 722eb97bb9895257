/*
 * Holds the one shared accelerometer and passes injected samples to its delegate as runtime
 * messages. A sample is stamped with the run loop's clock at the moment of injection, and
 * updateInterval is stored without pacing delivery here.
 */
#include "platform/uikit/UIAccelerometer.h"

#include <cmath>

#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/UIAcceleration.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIMessage.h"

OBJC_IMPLEMENT(UIAccelerometer) {
  builder.classMethod<&UIAccelerometer::sharedAccelerometer>("sharedAccelerometer")
      .method<&UIAccelerometer::updateInterval>("updateInterval")
      .method<&UIAccelerometer::setUpdateInterval>("setUpdateInterval:")
      .method<&UIAccelerometer::delegate>("delegate")
      .method<&UIAccelerometer::setDelegate>("setDelegate:");
}

namespace {
// Returned by reference so that resetForTesting can replace the object, which brings back the
// default interval and no delegate. Code still holding the old object does not see the new one.
Ref<UIAccelerometer>& shared() {
  static Ref<UIAccelerometer> accelerometer = objc_new<UIAccelerometer>();
  return accelerometer;
}
}  // namespace

Ref<UIAccelerometer> UIAccelerometer::sharedAccelerometer() {
  return shared();
}

void UIAccelerometer::resetForTesting() {
  shared() = objc_new<UIAccelerometer>();
}

void UIAccelerometer::setUpdateInterval(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) updateInterval_ = seconds;
}

bool UIAccelerometer::injectSample(double x, double y, double z) {
  // The strong reference keeps the delegate alive until the message returns.
  Ref<NSObject> target = delegate_.lock();
  if (target == nullptr || !UIDeviceSettings::current().hasAccelerometer) return false;
  Ref<UIAcceleration> sample = UIAcceleration::make(x, y, z, RunLoopClock::now());
  return UIMessage::send(target.get(), "accelerometer:didAccelerate:", {this, sample.get()}).sent;
}
