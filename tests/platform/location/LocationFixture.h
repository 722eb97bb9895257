/*
 * Gives location tests a common starting point and a delegate that remembers what it was told. The
 * fixture resets process-wide device state on both sides of a test. A test can then inject
 * positions, run the loop and read the recorder's lists.
 */
#pragma once

#include <vector>

#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSError.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/CLWorldStore.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "tests/platform/uikit/UIKitFixture.h"

// The device's position, permissions, network and world back at their defaults around each
// test, on a fresh loop under the virtual clock.
class LocationFixture : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    reset();
  }
  // The reset follows the base teardown, so state changed during that teardown is cleared as well.
  // A derived class that overrides this must still call it.
  void TearDown() override {
    UIKitFixture::TearDown();
    reset();
  }
  // Covers only the state listed here. Fixtures that use further shared classes, such as the map
  // services, reset those themselves.
  static void reset() {
    DevicePermissions::resetForTesting();
    CLLocationManager::resetForTesting();
    CLDevicePosition::resetForTesting();
    CLWorldStore::resetForTesting();
    DeviceNetwork::resetForTesting();
    UIDeviceSettings::resetForTesting();
  }
  static void fix(double lat, double lon) {
    CLDevicePosition::current().injectLocation({{"lat", lat}, {"lon", lon}});
  }
};

// Records what a location manager tells its delegate.
class LocationRecorder : public NSObject {
  OBJC_CLASS(LocationRecorder, NSObject);

  void locationManager_didUpdateLocations(Ref<CLLocationManager>, Ref<NSArray> locations) {
    for (const auto& each : locations->objects())
      fixes.push_back(objc_retain<CLLocation>(each.get()));
  }
  void locationManager_didFailWithError(Ref<CLLocationManager>, Ref<NSError> error) {
    errors.push_back(error->code());
  }
  void locationManager_didChangeAuthorizationStatus(Ref<CLLocationManager>, int status) {
    statuses.push_back(status);
  }
  void locationManagerDidPauseLocationUpdates(Ref<CLLocationManager>) { ++pauses; }
  void locationManager_didUpdateHeading(Ref<CLLocationManager>, Ref<CLHeading> heading) {
    headings.push_back(heading->trueHeading());
  }

  // The lists follow the order of the calls but do not note the manager, so one recorder set on
  // several managers would mix their calls.
  std::vector<Ref<CLLocation>> fixes;
  std::vector<long> errors;
  std::vector<int> statuses;
  std::vector<double> headings;
  int pauses = 0;
};
