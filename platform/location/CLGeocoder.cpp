/*
 * Answers a reverse geocoding request from the world store in a block queued on the main queue, so
 * the completion never runs inside the call itself. The busy flag is set when a request is
 * accepted and cleared when its block starts.
 */
#include "platform/location/CLGeocoder.h"

#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/Dispatch.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/CLWorldStore.h"

OBJC_IMPLEMENT(CLGeocoder) {
  builder.method<&CLGeocoder::isGeocoding>("isGeocoding");
}

namespace {
Ref<NSError> geocodeError(long code, const char* text) {
  return NSError::errorWithDomain(kCLErrorDomain, code, text);
}
}  // namespace

void CLGeocoder::reverseGeocodeLocation_completionHandler(Ref<CLLocation> location,
                                                          Completion completion) {
  if (!completion) return;
  // The refusal leaves the flag alone, as it belongs to the running request.
  if (geocoding_) {
    dispatch_async(dispatch_get_main_queue(), [completion = std::move(completion)] {
      completion({}, geocodeError(kCLErrorLocationUnknown, "A geocoding request is running."));
    });
    return;
  }
  geocoding_ = true;
  // Held weakly so a pending request does not keep the geocoder alive; the completion still runs
  // if it is gone.
  WeakRef<CLGeocoder> weak = std::static_pointer_cast<CLGeocoder>(self());
  dispatch_async(dispatch_get_main_queue(), [weak, location, completion = std::move(completion)] {
    // Cleared before any completion is called, so a completion may start the next request on the
    // same geocoder.
    if (auto geocoder = weak.lock()) geocoder->geocoding_ = false;
    if (!DeviceNetwork::isReachable()) {
      completion({}, geocodeError(kCLErrorNetwork, "The network is unavailable."));
      return;
    }
    CLWorldStore* world = CLWorldStore::device();
    auto place = location == nullptr || world == nullptr
                     ? std::nullopt
                     : world->nearest(location->latitude(), location->longitude(), kSearchRadius);
    if (!place) {
      completion({}, geocodeError(kCLErrorGeocodeFoundNoResult, "No place was found."));
      return;
    }
    completion({place->placemark}, nullptr);
  });
}
