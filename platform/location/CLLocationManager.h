#pragma once

#include "platform/location/CLHeading.h"
#include "platform/location/CLLocation.h"

// Authorization states, as the system numbers them.
enum CLAuthorizationStatus : int {
  kCLAuthorizationStatusNotDetermined = 0,
  kCLAuthorizationStatusRestricted = 1,
  kCLAuthorizationStatusDenied = 2,
  kCLAuthorizationStatusAuthorizedAlways = 3,
  kCLAuthorizationStatusAuthorizedWhenInUse = 4,
};
enum CLAccuracyAuthorization : long {
  CLAccuracyAuthorizationFullAccuracy = 0,
  CLAccuracyAuthorizationReducedAccuracy = 1,
};
// kCLErrorDomain codes.
inline constexpr const char* kCLErrorDomain = "kCLErrorDomain";
enum CLError : long {
  kCLErrorLocationUnknown = 0,
  kCLErrorDenied = 1,
  kCLErrorNetwork = 2,
  kCLErrorGeocodeFoundNoResult = 8,
};
inline constexpr double kCLDistanceFilterNone = -1;
inline constexpr double kCLLocationAccuracyBest = -1;
inline constexpr double kCLLocationAccuracyHundredMeters = 100;

// The system location manager over the device's one position (CLDevicePosition).
// Authorization comes from the device permission store's "location" service: "authorized" is
// when in use (4), or always (3) once an always-request was allowed; "limited" is when in use
// with reduced accuracy (system version 14 and later). A request while not determined prompts
// the user, answered on a later turn; then every live manager's delegate hears the change, as
// a delegate also does once, on a later turn, when it is set. Updates: a starting manager gets
// the current fix on a later turn; later fixes arrive once they are `distanceFilter` metres
// from the last delivered one; in the background updates pause unless
// `allowsBackgroundLocationUpdates`. Delegate (weak) selectors: "locationManager:
// didUpdateLocations:", "locationManager:didFailWithError:", "locationManager:
// didUpdateHeading:", "locationManagerDidPauseLocationUpdates:", "locationManager:
// didChangeAuthorizationStatus:" (an int) or, from version 14, "locationManagerDidChange
// Authorization:" when the delegate has it. Main thread.
class CLLocationManager : public NSObject {
  OBJC_CLASS(CLLocationManager, NSObject);

  static Ref<CLLocationManager> make();

  static int authorizationStatus();
  static bool locationServicesEnabled();
  static void resetForTesting();

  int authorizationStatusOfManager() const { return authorizationStatus(); }
  long accuracyAuthorization() const;
  void requestWhenInUseAuthorization();
  void requestAlwaysAuthorization();

  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(Ref<NSObject> delegate);

  double distanceFilter() const { return distanceFilter_; }
  void setDistanceFilter(double metres) { distanceFilter_ = metres; }
  double desiredAccuracy() const { return desiredAccuracy_; }
  void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
  bool pausesLocationUpdatesAutomatically() const { return pausesAutomatically_; }
  void setPausesLocationUpdatesAutomatically(bool pauses) { pausesAutomatically_ = pauses; }
  bool allowsBackgroundLocationUpdates() const { return allowsBackground_; }
  void setAllowsBackgroundLocationUpdates(bool allows) { allowsBackground_ = allows; }

  void startUpdatingLocation();
  void stopUpdatingLocation();
  void startUpdatingHeading();
  void stopUpdatingHeading();
  bool isUpdatingLocation() const { return updating_; }
  bool isPaused() const { return paused_; }
  // The device's latest fix, or null.
  Ref<CLLocation> location() const;

  // From the device position.
  void deliverLocation(const Ref<CLLocation>& location);
  void deliverError(long code);
  void deliverHeading(const Ref<CLHeading>& heading);

 private:
  void request(bool always);
  void deliverCurrentOnce();
  void tellAuthorization();
  void sendLocation(const Ref<CLLocation>& location);
  bool inBackgroundPause();

  WeakRef<NSObject> delegate_;
  double distanceFilter_ = kCLDistanceFilterNone;
  double desiredAccuracy_ = kCLLocationAccuracyBest;
  bool pausesAutomatically_ = true;
  bool allowsBackground_ = false;
  bool updating_ = false;
  bool updatingHeading_ = false;
  bool paused_ = false;
  Ref<CLLocation> lastDelivered_;
};
