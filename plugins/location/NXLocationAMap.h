#pragma once

#include "platform/foundation/NSError.h"
#include "platform/maps/AMapLocationManager.h"
#include "plugins/location/NXLocationServer.h"

// The "amap" provider: the map SDK's location manager, coordinates in "gcj02"; the address
// can come with the fix. Any failure reaches the delegate as an error in the domain
// "NXLocation" with code 2, and stops the provider.
class NXLocationAMap : public NXLocationServer {
  OBJC_CLASS(NXLocationAMap, NXLocationServer);

  Ref<NSObject> init() override;
  ~NXLocationAMap() override;

  std::string getDefalutCoorType() const override { return "gcj02"; }
  // Null counts as "gcj02"; "gcj02" in any letter case gives "gcj02".
  std::optional<std::string> getSupportCoorType(const Json& value) const override;
  void startLocation(bool highAccuracy) override;
  // Stops whatever the started mark and the services switch say: a stop must never leave
  // the SDK updating.
  void stopLocation() override;
  void reverseGeocodeLocation(const Ref<CLLocation>& location) override;

  bool isStarted() const { return locationStarted_; }
  const Ref<AMapLocationManager>& locationManager() const { return locationManager_; }

  void amapLocationManager_didUpdateLocation_reGeocode(Ref<AMapLocationManager> manager,
                                                       Ref<CLLocation> location,
                                                       Ref<AMapLocationReGeocode> reGeocode);
  void amapLocationManager_didFailWithError(Ref<AMapLocationManager> manager, Ref<NSError> error);
  void amapLocationManager_doRequireLocationAuth(Ref<AMapLocationManager> manager,
                                                 Ref<CLLocationManager> locationManager);

 private:
  void deliver(const Ref<CLLocation>& location, const Ref<AMapLocationReGeocode>& reGeocode);
  void fail();

  bool locationStarted_ = false;
  bool highAccuracyEnabled_ = false;
  Ref<AMapLocationManager> locationManager_;
};
