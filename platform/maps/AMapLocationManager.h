#pragma once

#include <functional>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSError.h"
#include "platform/location/CLLocation.h"
#include "platform/location/CLLocationManager.h"
#include "platform/maps/AMapLocationReGeocode.h"

inline constexpr const char* AMapLocationErrorDomain = "AMapLocationErrorDomain";
enum AMapLocationErrorCode : long {
  AMapLocationErrorLocateFailed = 2,
  AMapLocationErrorReGeocodeFailed = 3,
};

// The map SDK's location manager over the system one. Every position it hands out is GCJ-02
// (the device's WGS-84 fix converted). Nothing works until the privacy consent is granted:
// before that a single request answers NO and updates fail with AMapLocationErrorLocateFailed.
// A single request also answers NO while another runs; its completion runs once, on a
// later turn: with the current fix (or the next one), the re-geocode from the device's world
// store when asked, or an error. Continuous updates go to the delegate (weak):
// "amapLocationManager:didUpdateLocation:reGeocode:", "amapLocationManager:
// didFailWithError:", and "amapLocationManager:doRequireLocationAuth:" with the system
// manager when authorization is not determined yet. Main thread.
class AMapLocationManager : public NSObject {
  OBJC_CLASS(AMapLocationManager, NSObject);

  using Completion = std::function<void(Ref<CLLocation>, Ref<AMapLocationReGeocode>, Ref<NSError>)>;

  static Ref<AMapLocationManager> make();
  static void updatePrivacyShow_privacyInfo(long show, long info);
  static void updatePrivacyAgree(long agree);

  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(Ref<NSObject> delegate) { delegate_ = delegate; }

  double desiredAccuracy() const { return system_->desiredAccuracy(); }
  void setDesiredAccuracy(double metres) { system_->setDesiredAccuracy(metres); }
  double distanceFilter() const { return system_->distanceFilter(); }
  void setDistanceFilter(double metres) { system_->setDistanceFilter(metres); }
  bool pausesLocationUpdatesAutomatically() const;
  void setPausesLocationUpdatesAutomatically(bool pauses);
  bool allowsBackgroundLocationUpdates() const;
  void setAllowsBackgroundLocationUpdates(bool allows);
  long locationAccuracyMode() const { return accuracyMode_; }
  void setLocationAccuracyMode(long mode) { accuracyMode_ = mode; }
  bool locatingWithReGeocode() const { return locatingWithReGeocode_; }
  void setLocatingWithReGeocode(bool on) { locatingWithReGeocode_ = on; }

  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdatingLocation() const { return updating_; }
  bool requestLocationWithReGeocode_completionBlock(bool withReGeocode, Completion completion);

  // The system manager's callbacks.
  void locationManager_didUpdateLocations(Ref<CLLocationManager> manager, Ref<NSArray> locations);
  void locationManager_didFailWithError(Ref<CLLocationManager> manager, Ref<NSError> error);
  void locationManager_didChangeAuthorizationStatus(Ref<CLLocationManager> manager, int status);

  // The re-geocode of a WGS-84 point from the world store; null (with `error` set) offline or
  // when no place is near.
  static Ref<AMapLocationReGeocode> reGeocode(double latitude, double longitude,
                                              Ref<NSError>& error);

 private:
  void startSystem();
  void answerSingle(const Ref<CLLocation>& fix);
  void fail(long code, const char* text);
  bool requireAuthorization();

  Ref<CLLocationManager> system_;
  WeakRef<NSObject> delegate_;
  long accuracyMode_ = 0;
  bool locatingWithReGeocode_ = false;
  bool updating_ = false;
  Completion single_;
  bool singleWithReGeocode_ = false;
};
