/*
 * Drives the map SDK's location manager as a position provider. init hands over the key and the
 * privacy answers before it makes the manager; startLocation then copies the provider's current
 * options into the manager and asks for one fix or a stream of them. Fixes from the completion
 * block and from the SDK's delegate calls meet in deliver, failures in fail, and both pass the
 * outcome to the provider's delegate.
 */
#include "plugins/location/NXLocationAMap.h"

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/NSArray.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapServices.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "plugins/location/NXAMapAddress.h"
#include "plugins/location/NXLocationInfo.h"

OBJC_IMPLEMENT(NXLocationAMap) {
  builder
      .method<&NXLocationAMap::amapLocationManager_didUpdateLocation_reGeocode>(
          "amapLocationManager:didUpdateLocation:reGeocode:")
      .method<&NXLocationAMap::amapLocationManager_didFailWithError>(
          "amapLocationManager:didFailWithError:")
      .method<&NXLocationAMap::amapLocationManager_doRequireLocationAuth>(
          "amapLocationManager:doRequireLocationAuth:")
      .adopts("NXLocationServer")
      .adopts("AMapLocationManagerDelegate");
}

namespace {
constexpr const char* kErrorDomain = "NXLocation";
// The SDK provider's own failure text, kept as the pages have always received it.
constexpr const char* kUnableText = "不能获取到位置";
constexpr double kLowAccuracyFilter = 10;  // metres
constexpr long kAccuracyModeVersion = 14;
constexpr long kAccuracyMode = 2;
}  // namespace

// The consent is the application's setting "mapPrivacyConsent", passed to the SDK as the
// user gave it rather than taken as given.
Ref<NSObject> NXLocationAMap::init() {
  NXLocationServer::init();
  AMapServices::sharedServices()->setApiKey(NXLocationInfo::amapKey());
  const bool consent = NXLocationInfo::mapPrivacyConsent();
  // Both privacy calls must come before make(): the SDK expects these answers before a location
  // manager is created.
  AMapLocationManager::updatePrivacyShow_privacyInfo(AMapPrivacyConsent::didShow,
                                                     AMapPrivacyConsent::didContain);
  AMapLocationManager::updatePrivacyAgree(consent ? AMapPrivacyConsent::didAgree
                                                  : AMapPrivacyConsent::notAgree);
  locationManager_ = AMapLocationManager::make();
  locationManager_->setDelegate(self());
  return self();
}

// The manager is null when init never ran. Clearing the delegate keeps a late SDK callback from
// reaching a destroyed provider.
NXLocationAMap::~NXLocationAMap() {
  if (locationManager_ == nullptr) return;
  locationManager_->stopUpdatingLocation();
  locationManager_->setDelegate(nullptr);
}

// "GCJ02" gives "gcj02", while "wgs84" or a number gives nullopt, so callers get either the one
// canonical spelling or a refusal.
std::optional<std::string> NXLocationAMap::getSupportCoorType(const Json& value) const {
  if (value.is_null()) return "gcj02";
  if (value.is_string() &&
      ASCIIText::equalsIgnoringCase(value.get_ref<const std::string&>(), "gcj02"))
    return "gcj02";
  return std::nullopt;
}

// The options reGeocode, watchLocation and allowsBackgroundLocationUpdates are read here, so set
// them before the call; everything is configured before updates begin.
void NXLocationAMap::startLocation(bool highAccuracy) {
  locationManager_->setLocatingWithReGeocode(reGeocode);
  locationStarted_ = true;
  if (highAccuracy) {
    locationManager_->setDesiredAccuracy(kCLLocationAccuracyBest);
  } else {
    // With this filter a move of 6 m reports nothing and one of 12 m gives a new fix.
    locationManager_->setDistanceFilter(kLowAccuracyFilter);
    locationManager_->setDesiredAccuracy(kCLLocationAccuracyHundredMeters);
  }
  highAccuracyEnabled_ = highAccuracy;
  // Accuracy modes exist from system version 14 on: 13 skips the call, 14 and 15 make it.
  if (UIDeviceSettings::current().majorSystemVersion() >= kAccuracyModeVersion)
    locationManager_->setLocationAccuracyMode(kAccuracyMode);
  // Automatic pausing would let the system silence a watch while the device stays still.
  locationManager_->setPausesLocationUpdatesAutomatically(false);
  if (allowsBackgroundLocationUpdates) locationManager_->setAllowsBackgroundLocationUpdates(true);
  if (watchLocation) {
    locationManager_->startUpdatingLocation();
    return;
  }
  // The manager may hold the block while the provider owns the manager, so a strong capture could
  // keep both alive; an answer after the provider is gone is dropped.
  WeakRef<NXLocationAMap> weak = std::static_pointer_cast<NXLocationAMap>(self());
  const bool accepted = locationManager_->requestLocationWithReGeocode_completionBlock(
      reGeocode,
      [weak](Ref<CLLocation> location, Ref<AMapLocationReGeocode> address, Ref<NSError> error) {
        auto server = weak.lock();
        if (server == nullptr) return;
        if (error != nullptr || location == nullptr) return server->fail();
        server->deliver(location, address);
      });
  // A refused single request falls back to continuous updates, whose fixes arrive through the
  // delegate. Nothing here stops them after the first one, so the owner must call stopLocation.
  if (!accepted) locationManager_->startUpdatingLocation();
}

void NXLocationAMap::stopLocation() {
  locationManager_->stopUpdatingLocation();
  locationStarted_ = false;
  highAccuracyEnabled_ = false;
}

// The given fix is not looked up: this only switches addresses on for the updates that follow,
// which bring them through deliver.
void NXLocationAMap::reverseGeocodeLocation(const Ref<CLLocation>&) {
  locationManager_->setLocatingWithReGeocode(true);
}

void NXLocationAMap::amapLocationManager_didUpdateLocation_reGeocode(
    Ref<AMapLocationManager>, Ref<CLLocation> location, Ref<AMapLocationReGeocode> reGeocode) {
  if (location != nullptr) deliver(location, reGeocode);
}

void NXLocationAMap::amapLocationManager_didFailWithError(Ref<AMapLocationManager>, Ref<NSError>) {
  fail();
}

void NXLocationAMap::amapLocationManager_doRequireLocationAuth(
    Ref<AMapLocationManager>, Ref<CLLocationManager> locationManager) {
  if (locationManager != nullptr) locationManager->requestAlwaysAuthorization();
}

// Wraps the single fix in an array to suit the delegate's signature. The local references keep the
// array and the address alive while raw pointers travel through the call.
void NXLocationAMap::deliver(const Ref<CLLocation>& location,
                             const Ref<AMapLocationReGeocode>& reGeocode) {
  auto locations = NSArray::arrayWithObjects({location});
  auto address = NXAMapAddress::addressWithGeoCodeResult(reGeocode);
  tellDelegate("amapLocationServer:didUpdateLocations:geocodeCompletion:",
               {this, locations.get(), address.get()});
}

// A failed SDK keeps retrying on its own; the provider stops it so a failed watch ends.
void NXLocationAMap::fail() {
  // Stopping comes first, so a delegate that starts the provider again from its callback is not
  // stopped afterwards.
  stopLocation();
  auto error = NSError::errorWithDomain(kErrorDomain, 2, kUnableText);
  tellDelegate("locationServer:didFailWithError:", {this, error.get()});
}
