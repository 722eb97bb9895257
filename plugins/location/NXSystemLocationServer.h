#pragma once

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSError.h"
#include "platform/location/CLGeocoder.h"
#include "platform/location/CLLocationManager.h"
#include "plugins/location/NXLocationServer.h"

// The "system" provider: the system location manager and reverse geocoder, coordinates in
// "wgs84". Failures reach the delegate as errors in the domain "NXLocation": code 1 when
// authorization is missing at start, code 2 when a fix fails (updating then stops).
class NXSystemLocationServer : public NXLocationServer {
  OBJC_CLASS(NXSystemLocationServer, NXLocationServer);

  Ref<NSObject> init() override;
  ~NXSystemLocationServer() override;

  // Null counts as "wgs84"; "wgs84" in any letter case is answered as the page wrote it.
  std::optional<std::string> getSupportCoorType(const Json& value) const override;
  void startLocation(bool highAccuracy) override;
  void stopLocation() override;
  void reverseGeocodeLocation(const Ref<CLLocation>& location) override;

  bool isAuthorized() const;
  bool isStarted() const { return locationStarted_; }
  bool isHighAccuracyEnabled() const { return highAccuracyEnabled_; }
  const Ref<CLLocationManager>& locationManager() const { return locationManager_; }

  void locationManager_didUpdateLocations(Ref<CLLocationManager> manager, Ref<NSArray> locations);
  void locationManager_didFailWithError(Ref<CLLocationManager> manager, Ref<NSError> error);
  void locationManager_didChangeAuthorizationStatus(Ref<CLLocationManager> manager, int status);

 private:
  bool locationStarted_ = false;
  bool highAccuracyEnabled_ = false;
  Ref<CLLocationManager> locationManager_;
};
