/*
 * Serves one-shot requests and continuous updates from a single system location manager. `single_`
 * holds the pending request's completion and `updating_` says whether the delegate wants fixes;
 * either one is a reason to keep the system manager running. Its callbacks answer the pending
 * request first and the delegate second. Fixes stay in WGS-84 until they are handed out, because
 * the world store is searched in WGS-84.
 */
#include "platform/maps/AMapLocationManager.h"

#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSArray.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/location/CLGeocoder.h"
#include "platform/location/CLWorldStore.h"
#include "platform/location/GCJ02Transform.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/objc/MessageSend.h"
#include "platform/uikit/UIMessage.h"

OBJC_IMPLEMENT(AMapLocationManager) {
  builder
      .classMethod<&AMapLocationManager::updatePrivacyShow_privacyInfo>(
          "updatePrivacyShow:privacyInfo:")
      .classMethod<&AMapLocationManager::updatePrivacyAgree>("updatePrivacyAgree:")
      .method<&AMapLocationManager::delegate>("delegate")
      .method<&AMapLocationManager::setDelegate>("setDelegate:")
      .method<&AMapLocationManager::startUpdatingLocation>("startUpdatingLocation")
      .method<&AMapLocationManager::stopUpdatingLocation>("stopUpdatingLocation")
      .method<&AMapLocationManager::locationManager_didUpdateLocations>(
          "locationManager:didUpdateLocations:")
      .method<&AMapLocationManager::locationManager_didFailWithError>(
          "locationManager:didFailWithError:")
      .method<&AMapLocationManager::locationManager_didChangeAuthorizationStatus>(
          "locationManager:didChangeAuthorizationStatus:");
}

namespace {
// Changes only the coordinates of a copied fix, so the other values carry over and the caller's
// location stays in WGS-84.
Ref<CLLocation> toGCJ02(const Ref<CLLocation>& wgs84) {
  CLLocation::Fix fix = wgs84->fix();
  const auto converted = GCJ02Transform::fromWGS84(fix.latitude, fix.longitude);
  fix.latitude = converted.latitude;
  fix.longitude = converted.longitude;
  return CLLocation::make(fix);
}

// Joins the parts from the largest area to the smallest without separators, skipping absent and
// empty ones. A city equal to its province is written once: Beijing, Beijing, Dongcheng, Lantern
// Avenue, 12 gives "BeijingDongchengLantern Avenue12", followed by the place's name.
std::optional<std::string> formatted(const CLPlacemark::Fields& fields) {
  std::string text;
  for (const auto* part : {&fields.administrativeArea, &fields.locality, &fields.subLocality,
                           &fields.thoroughfare, &fields.subThoroughfare, &fields.name}) {
    if (!*part || (*part)->empty() ||
        (part == &fields.locality && fields.administrativeArea == fields.locality))
      continue;
    text += **part;
  }
  return text.empty() ? std::nullopt : std::optional(text);
}
}  // namespace

// The system manager is created and attached here, and the other members use `system_` without a
// check, so instances have to come from make().
Ref<AMapLocationManager> AMapLocationManager::make() {
  auto manager = objc_new<AMapLocationManager>();
  manager->system_ = CLLocationManager::make();
  manager->system_->setDelegate(manager);
  return manager;
}

void AMapLocationManager::updatePrivacyShow_privacyInfo(long show, long info) {
  AMapPrivacyConsent::updatePrivacyShow(show, info);
}

void AMapLocationManager::updatePrivacyAgree(long agree) {
  AMapPrivacyConsent::updatePrivacyAgree(agree);
}

bool AMapLocationManager::pausesLocationUpdatesAutomatically() const {
  return system_->pausesLocationUpdatesAutomatically();
}

void AMapLocationManager::setPausesLocationUpdatesAutomatically(bool pauses) {
  system_->setPausesLocationUpdatesAutomatically(pauses);
}

bool AMapLocationManager::allowsBackgroundLocationUpdates() const {
  return system_->allowsBackgroundLocationUpdates();
}

void AMapLocationManager::setAllowsBackgroundLocationUpdates(bool allows) {
  system_->setAllowsBackgroundLocationUpdates(allows);
}

void AMapLocationManager::startUpdatingLocation() {
  // Set before the consent check, because the deferred failure below is reported only while
  // updating is still wanted.
  updating_ = true;
  if (!AMapPrivacyConsent::isGranted()) {
    WeakRef<AMapLocationManager> weak = std::static_pointer_cast<AMapLocationManager>(self());
    // The failure arrives on a later turn rather than inside this call. The weak reference does
    // not keep the manager alive, and a stop made in between suppresses the report.
    dispatch_async(dispatch_get_main_queue(), [weak] {
      auto manager = weak.lock();
      if (manager != nullptr && manager->updating_)
        manager->fail(AMapLocationErrorLocateFailed, "The privacy consent was not given.");
    });
    return;
  }
  startSystem();
}

void AMapLocationManager::stopUpdatingLocation() {
  updating_ = false;
  // A pending single request still needs the system manager; answerSingle() stops it once that
  // request has its fix.
  if (!single_) system_->stopUpdatingLocation();
}

bool AMapLocationManager::requestLocationWithReGeocode_completionBlock(bool withReGeocode,
                                                                       Completion completion) {
  // On NO the completion is not called. A non-empty `single_` doubles as the busy mark, so a
  // second request cannot replace the first.
  if (!completion || single_ || !AMapPrivacyConsent::isGranted()) return false;
  // Stored before the system manager starts, so that a fix finds the completion in place.
  single_ = std::move(completion);
  singleWithReGeocode_ = withReGeocode;
  startSystem();
  return true;
}

void AMapLocationManager::startSystem() {
  // requireAuthorization() returns true when it has already started the system manager itself.
  if (!requireAuthorization()) system_->startUpdatingLocation();
}

// Not determined: the delegate is asked to obtain authorization (or it is asked for when in
// use); updating starts once the user has answered.
bool AMapLocationManager::requireAuthorization() {
  // Denied and restricted also return false, so startSystem() goes on and the outcome arrives
  // through the callbacks.
  if (CLLocationManager::authorizationStatus() != kCLAuthorizationStatusNotDetermined) return false;
  system_->startUpdatingLocation();
  // Locking the weak delegate keeps it alive through the check and the message.
  Ref<NSObject> target = delegate_.lock();
  if (target != nullptr &&
      target->respondsToSelector(sel_registerName("amapLocationManager:doRequireLocationAuth:"))) {
    UIMessage::send(target.get(),
                    "amapLocationManager:doRequireLocationAuth:", {this, system_.get()});
  } else {
    system_->requestWhenInUseAuthorization();
  }
  return true;
}

void AMapLocationManager::locationManager_didUpdateLocations(Ref<CLLocationManager>,
                                                             Ref<NSArray> locations) {
  auto wgs84 =
      locations == nullptr ? nullptr : objc_retain<CLLocation>(locations->objectAtIndex(0).get());
  if (wgs84 == nullptr) return;
  // The completion may itself stop or start updates, so `updating_` is read only after it has run.
  if (single_) answerSingle(wgs84);
  if (!updating_) return;
  Ref<NSError> error;
  auto address =
      locatingWithReGeocode_ ? reGeocode(wgs84->latitude(), wgs84->longitude(), error) : nullptr;
  // A failed re-geocode does not hold back the fix: the delegate gets the location with a null
  // address.
  if (auto target = delegate_.lock()) {
    UIMessage::send(target.get(), "amapLocationManager:didUpdateLocation:reGeocode:",
                    {this, toGCJ02(wgs84).get(), address.get()});
  }
}

void AMapLocationManager::answerSingle(const Ref<CLLocation>& wgs84) {
  Completion completion = std::move(single_);
  // Cleared before the completion runs, so that the completion may make a new request. A
  // moved-from std::function has an unspecified state, hence the explicit null.
  single_ = nullptr;
  // Has to come before the completion; stopping afterwards would also end a request that the
  // completion had just started.
  if (!updating_) system_->stopUpdatingLocation();
  Ref<NSError> error;
  auto address =
      singleWithReGeocode_ ? reGeocode(wgs84->latitude(), wgs84->longitude(), error) : nullptr;
  // The location is passed even when the re-geocode failed, so a completion can receive a location
  // and an error together.
  completion(toGCJ02(wgs84), address, error);
}

void AMapLocationManager::locationManager_didFailWithError(Ref<CLLocationManager>,
                                                           Ref<NSError> error) {
  // A null error is allowed and takes the general text.
  const char* text = error != nullptr && error->code() == kCLErrorDenied
                         ? "Location authorization was denied."
                         : "The location could not be found.";
  fail(AMapLocationErrorLocateFailed, text);
}

void AMapLocationManager::locationManager_didChangeAuthorizationStatus(Ref<CLLocationManager>,
                                                                       int status) {
  // Other statuses need nothing here: requireAuthorization() started the system manager before
  // asking, so fixes can follow once the user agrees.
  if (status == kCLAuthorizationStatusDenied || status == kCLAuthorizationStatusRestricted) {
    if (single_ || updating_) locationManager_didFailWithError(system_, nullptr);
  }
}

// Ends a pending single request and also tells the delegate when updating. `updating_` stays set,
// so later fixes still reach the delegate.
void AMapLocationManager::fail(long code, const char* text) {
  auto error = NSError::errorWithDomain(AMapLocationErrorDomain, code, text);
  if (single_) {
    Completion completion = std::move(single_);
    single_ = nullptr;
    completion(nullptr, nullptr, error);
  }
  if (!updating_) return;
  if (auto target = delegate_.lock())
    UIMessage::send(target.get(), "amapLocationManager:didFailWithError:", {this, error.get()});
}

Ref<AMapLocationReGeocode> AMapLocationManager::reGeocode(double latitude, double longitude,
                                                          Ref<NSError>& error) {
  if (!DeviceNetwork::isReachable()) {
    error = NSError::errorWithDomain(AMapLocationErrorDomain, AMapLocationErrorReGeocodeFailed,
                                     "The network is unavailable.");
    return nullptr;
  }
  CLWorldStore* world = CLWorldStore::device();
  auto place = world == nullptr ? std::nullopt
                                : world->nearest(latitude, longitude, CLGeocoder::kSearchRadius);
  if (!place) return nullptr;
  // Refers into the placemark that `place` holds, so `place` has to outlive it.
  const CLPlacemark::Fields& fields = place->placemark->fields();
  // Filled by position, so the order must match AMapLocationReGeocode::Fields; the last entry,
  // citycode, has no source here and stays absent.
  return AMapLocationReGeocode::make({formatted(fields), fields.country, fields.administrativeArea,
                                      fields.locality, fields.subLocality, fields.thoroughfare,
                                      fields.subThoroughfare, place->poiName, std::nullopt});
}
