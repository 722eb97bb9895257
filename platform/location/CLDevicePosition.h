#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/location/CLHeading.h"
#include "platform/location/CLLocation.h"

class CLLocationManager;

// The one position of the simulated device, shared by every location manager. It is fed by
// the `location`, `locationError` and `heading` inputs and by a route from the manifest's
// "device" "location" object, {"services": bool (default true), "route": [{"lat", "lon",
// "alt"?, "accuracy"?, "speed"?, "course"?, "ms"}]}, whose points are played at "ms"
// milliseconds of the run loop's clock after the route is applied. A fix without speed or
// course takes them from the previous fix (distance over time, initial bearing). Main thread.
class CLDevicePosition {
 public:
  static CLDevicePosition& current();
  static void resetForTesting();

  // Answers false, changing nothing, when `device` is not an object. Points whose "lat" or
  // "lon" is missing or out of range are skipped with a diagnostic.
  bool applyJSON(const nlohmann::ordered_json& device);

  bool servicesEnabled() const { return servicesEnabled_; }
  void setServicesEnabled(bool enabled) { servicesEnabled_ = enabled; }

  // The latest fix, or null before the first.
  Ref<CLLocation> location() const { return location_; }
  Ref<CLHeading> heading() const { return heading_; }

  // {"lat", "lon", "alt"?, "accuracy"?, "speed"?, "course"?}: a new fix for every manager
  // that is updating; false (nothing delivered) without a valid latitude and longitude.
  bool injectLocation(const nlohmann::ordered_json& sample);
  // Every updating manager fails with this kCLErrorDomain code.
  void injectError(long code);
  void injectHeading(double trueHeading);

  // Managers register while they live; the position keeps them weakly.
  void addManager(const Ref<CLLocationManager>& manager);
  // Every live manager, oldest first.
  std::vector<Ref<CLLocationManager>> managers();

 private:
  CLLocation::Fix completed(CLLocation::Fix fix) const;
  void scheduleRoute(const nlohmann::ordered_json& route);

  bool servicesEnabled_ = true;
  Ref<CLLocation> location_;
  Ref<CLHeading> heading_;
  std::vector<WeakRef<CLLocationManager>> managers_;
  unsigned routeGeneration_ = 0;  // a later route or a reset cancels the points still due
};
