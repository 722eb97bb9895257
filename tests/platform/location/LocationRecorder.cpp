/*
 * Registers the recorder's methods under the delegate selectors, so that messages sent by selector
 * reach the C++ functions. Each string must match its selector exactly, with one colon for each
 * argument.
 */
#include "tests/platform/location/LocationFixture.h"

OBJC_IMPLEMENT(LocationRecorder) {
  builder
      .method<&LocationRecorder::locationManager_didUpdateLocations>(
          "locationManager:didUpdateLocations:")
      .method<&LocationRecorder::locationManager_didFailWithError>(
          "locationManager:didFailWithError:")
      .method<&LocationRecorder::locationManager_didChangeAuthorizationStatus>(
          "locationManager:didChangeAuthorizationStatus:")
      .method<&LocationRecorder::locationManagerDidPauseLocationUpdates>(
          "locationManagerDidPauseLocationUpdates:")
      .method<&LocationRecorder::locationManager_didUpdateHeading>(
          "locationManager:didUpdateHeading:");
}
