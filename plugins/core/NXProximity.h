#pragma once

#include <string>

#include "host/NXPlugin.h"
#include "platform/foundation/NSNotification.h"

// The proximity sensor: one reading (`getCurrentProximity:`) or a stream of changes
// (`start:`, kept callback), 0 when something is near and -1 when not. Answers arrive on the
// main thread; a device without the sensor answers the error -3.
class NXProximity : public NXPlugin {
  OBJC_CLASS(NXProximity, NXPlugin);

  ~NXProximity() override;

  void getCurrentProximity(Ref<NXMethod> method);
  void start(Ref<NXMethod> method);
  void stop(Ref<NXMethod> method);
  void proximityChanged(Ref<NSNotification> notification);
  void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame) override;

  bool started() const { return started_; }
  const std::string& callBackID() const { return callBackID_; }

 private:
  void _start();
  void _stop();
  static long reading();

  bool started_ = false;
  std::string callBackID_;
};
