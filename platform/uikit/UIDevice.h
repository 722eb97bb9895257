#pragma once

#include <string>

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIKitTypes.h"

inline constexpr const char* UIDeviceProximityStateDidChangeNotification =
    "UIDeviceProximityStateDidChangeNotification";

// The device: what it is (from UIDeviceSettings), its orientation and its proximity sensor.
// The sensor's reading is injected by tests and the application's driver.
class UIDevice : public NSObject {
  OBJC_CLASS(UIDevice, NSObject);

  static Ref<UIDevice> currentDevice();
  static void resetForTesting();

  UIUserInterfaceIdiom userInterfaceIdiom() const;
  std::string systemName() const;
  std::string systemVersion() const;
  std::string model() const;
  std::string name() const;
  UIDeviceOrientation orientation() const { return orientation_; }

  // Stays NO on a device without a proximity sensor.
  bool isProximityMonitoringEnabled() const { return proximityMonitoring_; }
  void setProximityMonitoringEnabled(bool enabled);
  // YES while monitoring and something is near the sensor; NO otherwise.
  bool proximityState() const { return proximityMonitoring_ && objectNear_; }

  // What the sensor sees. While monitoring, a change of proximityState posts
  // UIDeviceProximityStateDidChangeNotification (object: the device) on the default centre.
  // Answers whether it was posted.
  bool injectProximityState(bool near);
  // The physical orientation, set by the application's rotation driver.
  void setOrientationForDriver(UIDeviceOrientation orientation) { orientation_ = orientation; }

 private:
  UIDeviceOrientation orientation_ = UIDeviceOrientationPortrait;
  bool proximityMonitoring_ = false;
  bool objectNear_ = false;
};
