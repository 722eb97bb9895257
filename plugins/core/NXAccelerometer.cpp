/*
 * Forwards accelerometer samples to a page callback while running. start() makes this object the
 * shared accelerometer's delegate, each sample is then scaled and sent with the callback kept
 * open, and stop() or a page reset ends the flow.
 */
#include "plugins/core/NXAccelerometer.h"

#include "host/NXPluginParamHelper.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXAccelerometer) {
  builder.action<&NXAccelerometer::start>("start:")
      .action<&NXAccelerometer::stop>("stop:")
      .method<&NXAccelerometer::accelerometer_didAccelerate>("accelerometer:didAccelerate:")
      .adopts("UIAccelerometerDelegate");
}

namespace {
constexpr double kUpdateInterval = 0.04;  // seconds: 25 samples a second
constexpr double kStandardGravity = -9.81;
}  // namespace

Ref<NSObject> NXAccelerometer::init() {
  NXPlugin::init();
  x_ = y_ = z_ = timestamp_ = 0;
  isRunning_ = false;
  callbackId_.clear();
  return self();
}

void NXAccelerometer::start(Ref<NXMethod> method) {
  if (method == nullptr || method->arguments().empty()) return;
  auto accelerometer = UIAccelerometer::sharedAccelerometer();
  accelerometer->setUpdateInterval(kUpdateInterval);
  // Replaced even while running, so a second start moves the stream to the newer callback without
  // registering the delegate again.
  callbackId_ = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
  if (!isRunning_) {
    accelerometer->setDelegate(self());
    isRunning_ = true;
  }
}

void NXAccelerometer::stop(Ref<NXMethod>) {
  auto accelerometer = UIAccelerometer::sharedAccelerometer();
  // The accelerometer is shared, so the delegate is cleared only if it is still this object;
  // another listener's registration is left alone.
  if (accelerometer->delegate().get() == this) accelerometer->setDelegate(nullptr);
  isRunning_ = false;
}

void NXAccelerometer::accelerometer_didAccelerate(Ref<UIAccelerometer>,
                                                  Ref<UIAcceleration> acceleration) {
  // A sample arriving after stop() is dropped here.
  if (!isRunning_ || acceleration == nullptr) return;
  x_ = acceleration->x();
  y_ = acceleration->y();
  z_ = acceleration->z();
  timestamp_ = RunLoopClock::wallNow() * 1000;
  // Samples come in units of gravity: x = 0.5 goes out as 0.5 * -9.81 = -4.905.
  toSucessCallback_withJSON_keepCallback(callbackId_,
                                         Json{{"x", x_ * kStandardGravity},
                                              {"y", y_ * kStandardGravity},
                                              {"z", z_ * kStandardGravity},
                                              {"timestamp", timestamp_}},
                                         true);
}

void NXAccelerometer::onReset() {
  stop(nullptr);
}
