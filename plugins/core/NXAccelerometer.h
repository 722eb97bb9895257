#pragma once

#include <string>

#include "host/NXPlugin.h"
#include "platform/uikit/UIAcceleration.h"
#include "platform/uikit/UIAccelerometer.h"

// Streams the accelerometer to one page callback, 25 samples a second, in metres per second
// squared with the sign reversed. `start:` answers many times (kept callback) on the main
// thread; `stop:` ends the stream without a final answer.
class NXAccelerometer : public NXPlugin {
  OBJC_CLASS(NXAccelerometer, NXPlugin);

  Ref<NSObject> init() override;

  void start(Ref<NXMethod> method);
  void stop(Ref<NXMethod> method);
  void accelerometer_didAccelerate(Ref<UIAccelerometer> accelerometer,
                                   Ref<UIAcceleration> acceleration);
  void onReset() override;

  bool isRunning() const { return isRunning_; }
  const std::string& callbackId() const { return callbackId_; }

 private:
  double x_ = 0;
  double y_ = 0;
  double z_ = 0;
  double timestamp_ = 0;
  bool isRunning_ = false;
  std::string callbackId_;
};
