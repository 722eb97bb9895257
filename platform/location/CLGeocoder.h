#pragma once

#include <functional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/location/CLPlacemark.h"

// The system reverse geocoder over the device's world store: the nearest named place within
// 1 km of the location. The completion runs once, on a later turn of the main run loop, with
// one placemark, or with none and an error in kCLErrorDomain: kCLErrorNetwork (2) when the
// device has no network, kCLErrorGeocodeFoundNoResult (8) when no place is in range or the
// location is nil. One request at a time: a second one while the first runs is answered with
// kCLErrorLocationUnknown (its completion still runs once). Main thread.
class CLGeocoder : public NSObject {
  OBJC_CLASS(CLGeocoder, NSObject);

  static constexpr double kSearchRadius = 1000;  // metres

  using Completion = std::function<void(std::vector<Ref<CLPlacemark>>, Ref<NSError>)>;

  void reverseGeocodeLocation_completionHandler(Ref<CLLocation> location, Completion completion);
  bool isGeocoding() const { return geocoding_; }

 private:
  bool geocoding_ = false;
};
