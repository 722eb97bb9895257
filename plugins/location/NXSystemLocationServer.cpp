/*
 * Drives a system location manager and passes its results on to the provider's delegate. init
 * creates the manager and must run before startLocation, which configures it and starts updates;
 * fixes and failures then come back through the locationManager callbacks and leave through
 * tellDelegate. Reverse geocoding runs apart from this, with a new geocoder for each call.
 * locationStarted_ ties the two halves together: starting sets it, stopping or a failed fix clears
 * it.
 */
#include "plugins/location/NXSystemLocationServer.h"

#include "host/ZVLocalizable.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "plugins/location/NXSystemLocationAddress.h"

OBJC_IMPLEMENT(NXSystemLocationServer) {
  builder
      .method<&NXSystemLocationServer::locationManager_didUpdateLocations>(
          "locationManager:didUpdateLocations:")
      .method<&NXSystemLocationServer::locationManager_didFailWithError>(
          "locationManager:didFailWithError:")
      .method<&NXSystemLocationServer::locationManager_didChangeAuthorizationStatus>(
          "locationManager:didChangeAuthorizationStatus:")
      .adopts("NXLocationServer")
      .adopts("CLLocationManagerDelegate");
}

namespace {
constexpr const char* kErrorDomain = "NXLocation";
constexpr double kLowAccuracyFilter = 10;  // metres
constexpr int kBackgroundUpdatesVersion = 9;
}  // namespace

Ref<NSObject> NXSystemLocationServer::init() {
  NXLocationServer::init();
  locationManager_ = CLLocationManager::make();
  // The delegate is set before any start because the authorization callback, not startLocation, is
  // what asks the user for permission.
  locationManager_->setDelegate(self());
  return self();
}

NXSystemLocationServer::~NXSystemLocationServer() {
  // The manager is null when init never ran. Otherwise it is stopped and detached, since a holder
  // of the reference from locationManager() can keep it alive longer than this object.
  if (locationManager_ == nullptr) return;
  locationManager_->stopUpdatingLocation();
  locationManager_->setDelegate(nullptr);
}

bool NXSystemLocationServer::isAuthorized() const {
  const int status = CLLocationManager::authorizationStatus();
  // An undecided user counts as authorized, so startLocation goes ahead instead of reporting an
  // error before the user has been asked.
  return status == kCLAuthorizationStatusNotDetermined ||
         status == kCLAuthorizationStatusAuthorizedAlways ||
         status == kCLAuthorizationStatusAuthorizedWhenInUse;
}

std::optional<std::string> NXSystemLocationServer::getSupportCoorType(const Json& value) const {
  if (value.is_null()) return "wgs84";
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (!ASCIIText::equalsIgnoringCase(text, "wgs84")) return std::nullopt;
  return text;
}

void NXSystemLocationServer::startLocation(bool highAccuracy) {
  if (!isAuthorized()) {
    const int status = CLLocationManager::authorizationStatus();
    // Any status other than restricted or denied that isAuthorized refuses gets an empty text; the
    // error is still sent with code 1.
    const char* text = status == kCLAuthorizationStatusRestricted
                           ? "Application's use of location services is restricted."
                       : status == kCLAuthorizationStatusDenied
                           ? "User has explicitly denied authorization for this application"
                           : "";
    auto error = NSError::errorWithDomain(kErrorDomain, 1, text);
    tellDelegate("locationServer:didFailWithError:", {this, error.get()});
    return;
  }
  // A start while already running begins again from a stop, so the new filter and accuracy are set
  // before updates resume.
  locationManager_->stopUpdatingLocation();
  locationManager_->setPausesLocationUpdatesAutomatically(false);
  // The comparison is strict: major version 9 leaves the setting alone and 10 applies it, and then
  // only if the owner set the flag before this call.
  if (UIDeviceSettings::current().majorSystemVersion() > kBackgroundUpdatesVersion &&
      allowsBackgroundLocationUpdates) {
    locationManager_->setAllowsBackgroundLocationUpdates(true);
  }
  locationStarted_ = true;
  // High accuracy reports every movement at the best precision. Otherwise the device must move 10
  // metres before the next fix, and accuracy within about a hundred metres is enough.
  locationManager_->setDistanceFilter(highAccuracy ? kCLDistanceFilterNone : kLowAccuracyFilter);
  locationManager_->setDesiredAccuracy(highAccuracy ? kCLLocationAccuracyBest
                                                    : kCLLocationAccuracyHundredMeters);
  highAccuracyEnabled_ = highAccuracy;
  locationManager_->startUpdatingLocation();
}

void NXSystemLocationServer::stopLocation() {
  // With location services switched off this returns early and locationStarted_ stays as it was.
  if (!locationStarted_ || !isLocationServicesEnabled()) return;
  locationManager_->stopUpdatingLocation();
  locationStarted_ = false;
  highAccuracyEnabled_ = false;
}

void NXSystemLocationServer::reverseGeocodeLocation(const Ref<CLLocation>& location) {
  auto geocoder = objc_new<CLGeocoder>();
  WeakRef<NXSystemLocationServer> weak = std::static_pointer_cast<NXSystemLocationServer>(self());
  // The handler holds the geocoder so that it lives until the answer arrives, but holds the
  // provider weakly: if the provider is gone by then, the answer is dropped.
  geocoder->reverseGeocodeLocation_completionHandler(
      location, [weak, geocoder](std::vector<Ref<CLPlacemark>> placemarks, Ref<NSError> error) {
        auto server = weak.lock();
        if (server == nullptr) return;
        Ref<NXSystemLocationAddress> address;
        // The first placemark is used and the others are ignored. An error or an empty list leaves
        // the address null, and the delegate is told in either case.
        if (error == nullptr && !placemarks.empty())
          address = NXSystemLocationAddress::addressWithCLPlacemark(placemarks.front());
        server->tellDelegate("locationServer:geocodeCompletion:error:",
                             {server.get(), address.get(), error.get()});
      });
}

void NXSystemLocationServer::locationManager_didUpdateLocations(Ref<CLLocationManager>,
                                                                Ref<NSArray> locations) {
  tellDelegate("locationServer:didUpdateLocations:geocodeCompletion:",
               {this, locations.get(), nullptr});
}

void NXSystemLocationServer::locationManager_didFailWithError(Ref<CLLocationManager>,
                                                              Ref<NSError>) {
  // Any failed fix ends the run, so a new startLocation is needed to go on. The system's own error
  // is not passed on; the delegate gets a localized text with code 2.
  locationManager_->stopUpdatingLocation();
  locationStarted_ = false;
  auto error = NSError::errorWithDomain(
      kErrorDomain, 2, ZVLocalizable::devLocalizedStringForKey("Unable to get location"));
  tellDelegate("locationServer:didFailWithError:", {this, error.get()});
}

void NXSystemLocationServer::locationManager_didChangeAuthorizationStatus(Ref<CLLocationManager>,
                                                                          int status) {
  // Only the undecided state leads to a request. locationDescription therefore has to be set
  // before this callback arrives, since it picks between always and when-in-use permission.
  if (status != kCLAuthorizationStatusNotDetermined) return;
  if (locationDescription == 1) {
    locationManager_->requestAlwaysAuthorization();
  } else {
    locationManager_->requestWhenInUseAuthorization();
  }
}
