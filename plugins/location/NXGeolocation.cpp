/*
 * Answers pages that ask for the position once or watch it. A call passes the authorization check,
 * gets a provider that suits its provider name and coordinate type, and is filed as a request
 * before that provider starts. Providers report back through the delegate methods, which look up
 * the filed requests by provider name, answer them and unfile the one-shot ones. Requests that
 * want an address wait while the provider's queued locations are resolved one at a time. Providers
 * are cached and shared between requests, so after an answer or a cleared watch one is stopped
 * only when no request for it is left.
 */
#include "plugins/location/NXGeolocation.h"

#include <algorithm>

#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "plugins/location/NXLocationInfo.h"
#include "plugins/location/NXLocationServerManager.h"

OBJC_IMPLEMENT(NXGeolocation) {
  builder.action<&NXGeolocation::getCurrentPosition>("getCurrentPosition:")
      .action<&NXGeolocation::watchPosition>("watchPosition:")
      .action<&NXGeolocation::clearWatch>("clearWatch:")
      .classMethod<&NXGeolocation::locationAuthorized>("locationAuthorized")
      .classMethod<&NXGeolocation::locationServicesEnabled>("locationServicesEnabled")
      .classMethod<&NXGeolocation::locationReducedAccuracy>("locationReducedAccuracy")
      .classMethod<&NXGeolocation::authorizeSystemStatus>("authorizeSystemStatus")
      .method<&NXGeolocation::authorizeStatus>("authorizeStatus")
      .method<&NXGeolocation::locationServer_didUpdateLocations_geocodeCompletion>(
          "locationServer:didUpdateLocations:geocodeCompletion:")
      .method<&NXGeolocation::amapLocationServer_didUpdateLocations_geocodeCompletion>(
          "amapLocationServer:didUpdateLocations:geocodeCompletion:")
      .method<&NXGeolocation::locationServer_didFailWithError>("locationServer:didFailWithError:")
      .method<&NXGeolocation::locationServer_geocodeCompletion_error>(
          "locationServer:geocodeCompletion:error:")
      .method<&NXGeolocation::locationManager_didChangeAuthorizationStatus>(
          "locationManager:didChangeAuthorizationStatus:")
      .method<&NXGeolocation::locationManagerDidChangeAuthorization>(
          "locationManagerDidChangeAuthorization:")
      .method<&NXGeolocation::locationManager_didUpdateLocations>(
          "locationManager:didUpdateLocations:")
      .method<&NXGeolocation::locationManager_didFailWithError>("locationManager:didFailWithError:")
      .adopts("CLLocationManagerDelegate")
      .adopts("NXLocationServerDelegete");
}

namespace {
constexpr long kAddressFailed = -1501;
constexpr long kProviderFailed = -1502;
constexpr long kNoProvider = -1503;
constexpr long kNoCoordsType = -1504;
constexpr long kServicesOff = -1505;
// This is both the code sent to the page and an index into the texts of `errorMsgWithCode`, where
// 1 is "Permission verification failed".
constexpr long kDenied = 1;
constexpr int kReducedAccuracyVersion = 14;

using Json = nlohmann::ordered_json;

// A provider name or coordsType that is not a non-empty string counts as blank.
bool isBlank(const Json& value) {
  return !value.is_string() || value.get_ref<const std::string&>().empty();
}

// A null or empty list gives null, which the callbacks take as nothing to report.
Ref<CLLocation> firstLocation(const Ref<NSArray>& locations) {
  if (locations == nullptr || locations->count() == 0) return nullptr;
  return objc_retain<CLLocation>(locations->objectAtIndex(0).get());
}

// The list must not be null: the caller gets here only after `firstLocation` has found an entry in
// it.
std::vector<Ref<CLLocation>> allLocations(const Ref<NSArray>& locations) {
  std::vector<Ref<CLLocation>> all;
  for (const auto& object : locations->objects()) {
    if (auto location = objc_retain<CLLocation>(object.get())) all.push_back(location);
  }
  return all;
}
}  // namespace

Ref<NSObject> NXGeolocation::init() {
  NXPlugin::init();
  locationReqSet_ = objc_new<NXLocationReqestSet>();
  allowsBackgroundLocationUpdates_ = NXLocationInfo::allowsBackgroundLocationUpdates();
  loationDescription_ = NXLocationInfo::locationDescription();
  return self();
}

NXGeolocation::~NXGeolocation() {
  // Each delegate is cleared before its provider is stopped, so that nothing sent while stopping
  // reaches a plugin that is being destroyed. The same goes for an authorization prompt that is
  // still open.
  for (const auto& [name, server] : locationServerProviders_) {
    server->setDelegate(nullptr);
    server->stopLocation();
  }
  if (locationManager_ != nullptr) locationManager_->setDelegate(nullptr);
}

// ---- class methods ----

std::string NXGeolocation::locationAuthorized() {
  switch (CLLocationManager::authorizationStatus()) {
    case kCLAuthorizationStatusRestricted:
    case kCLAuthorizationStatusDenied:
      return g_mvr_string_denied;
    case kCLAuthorizationStatusAuthorizedAlways:
    case kCLAuthorizationStatusAuthorizedWhenInUse:
      return g_mvr_string_authorized;
    default:
      return g_mvr_string_notDetermined;
  }
}

bool NXGeolocation::locationServicesEnabled() {
  return CLLocationManager::locationServicesEnabled();
}

bool NXGeolocation::locationReducedAccuracy() {
  // Reduced accuracy exists from system version 14 on, so older systems answer false without the
  // manager being asked.
  if (UIDeviceSettings::current().majorSystemVersion() < kReducedAccuracyVersion) return false;
  return CLLocationManager::make()->accuracyAuthorization() ==
         CLAccuracyAuthorizationReducedAccuracy;
}

bool NXGeolocation::authorizeSystemStatus() {
  const int status = CLLocationManager::authorizationStatus();
  // True once the user has decided, and a refusal counts as a decision. Restricted and not
  // determined both give false.
  return status == kCLAuthorizationStatusDenied ||
         status == kCLAuthorizationStatusAuthorizedAlways ||
         status == kCLAuthorizationStatusAuthorizedWhenInUse;
}

long NXGeolocation::authorizeStatus() const {
  // Restricted and denied share 1, and both kinds of permission give 3; 2 is never returned.
  switch (CLLocationManager::authorizationStatus()) {
    case kCLAuthorizationStatusNotDetermined:
      return 0;
    case kCLAuthorizationStatusRestricted:
    case kCLAuthorizationStatusDenied:
      return 1;
    default:
      return 3;
  }
}

std::string NXGeolocation::errorMsgWithCode(long code) const {
  static const char* const texts[] = {"Location service is not turned on",
                                      "Permission verification failed", "Unable to get location",
                                      "Unsupported provider", "Unsupported coordsType"};
  // Only 0 to 4 index the table. The negative codes of this class and all others fall through to
  // the base class, so a new text needs this bound raised as well.
  if (code < 0 || code > 4) return NXPlugin::errorMsgWithCode(code);
  return ZVLocalizable::devLocalizedStringForKey(texts[code]);
}

// ---- page methods ----

void NXGeolocation::getCurrentPosition(Ref<NXMethod> method) {
  locate(method, false);
}

void NXGeolocation::watchPosition(Ref<NXMethod> method) {
  locate(method, true);
}

void NXGeolocation::locate(const Ref<NXMethod>& method, bool isWatch) {
  callbackId_ = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(0));
  // With the system's location switch off the page is answered at once, before any permission
  // prompt could open.
  if (!CLLocationManager::locationServicesEnabled()) {
    return toErrorCallback_withCode_withMessage(callbackId_, kServicesOff,
                                                "Location Services No Enabled");
  }
  WeakRef<NXGeolocation> weak = std::static_pointer_cast<NXGeolocation>(self());
  // The member is overwritten by the next call, so the block carries its own copy and a later call
  // cannot redirect this one's answer.
  const std::string callbackId = callbackId_;
  checkLocationAuthorizationStatus([weak, method, isWatch, callbackId] {
    // The block may wait for the user's decision on the prompt; the weak reference lets the plugin
    // go in the meantime, and the block then does nothing.
    auto plugin = weak.lock();
    if (plugin == nullptr) return;
    // Watches carry their id second, so every later argument sits one place on.
    const Json highAccuracy = method->getArgumentAtIndex(isWatch ? 2 : 1);
    std::optional<std::string> watchId;
    if (isWatch) watchId = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(1));
    // High accuracy falls back to false and the address look-up to true, so a page gets addresses
    // unless it turns them off.
    plugin->getLocation(
        method->getArgumentAtIndex(4), method->getArgumentAtIndex(3),
        NXPluginParamHelper::getBoolValue_defalut(highAccuracy, false),
        NXPluginParamHelper::getBoolValue_defalut(method->getArgumentAtIndex(5), true), callbackId,
        watchId);
  });
}

void NXGeolocation::clearWatch(Ref<NXMethod> method) {
  const Json watchId = method->getArgumentAtIndex(0);
  if (!watchId.is_string()) return;
  auto request = locationReqSet_->getRequestByWathId(watchId.get<std::string>());
  if (request == nullptr) return;
  // The request is removed before the provider is checked, or it would count as a reason to keep
  // running. With two watches on "system", clearing the first leaves the provider on and clearing
  // the second stops it.
  locationReqSet_->removeRequest(request);
  if (locationReqSet_->hasRequests(request->providerType)) return;
  auto found = locationServerProviders_.find(request->providerType);
  if (found == locationServerProviders_.end()) return;
  found->second->stopLocation();
  // Locations still queued for an address look-up are dropped too, as no request is left to
  // receive them.
  found->second->removeAllLocation();
}

// ---- authorization ----

void NXGeolocation::checkLocationAuthorizationStatus(Block block) {
  // There are three ways on: a denial is answered at once, any other settled status runs the block
  // before this method returns, and an undecided one stores the block until `authorizationChanged`
  // reports the outcome.
  const int status = CLLocationManager::authorizationStatus();
  if (status == kCLAuthorizationStatusDenied) {
    return toErrorCallback_withCode_withMessage(callbackId_, kDenied, errorMsgWithCode(kDenied));
  }
  if (status != kCLAuthorizationStatusNotDetermined) return block();
  // A prompt already open keeps its first request; this one is not kept.
  if (locationManager_ == nullptr) {
    // A manager that is set marks an open prompt. It has to be held as a member, since the
    // decision arrives through its delegate calls after this method has returned.
    locationManager_ = CLLocationManager::make();
    locationManager_->setDelegate(self());
    requestLocationBlock_ = std::move(block);
  }
  // A value of 1 asks for permission at all times, and every other value for permission while the
  // app is in use.
  if (loationDescription_ == 1) {
    locationManager_->requestAlwaysAuthorization();
  } else {
    locationManager_->requestWhenInUseAuthorization();
  }
}

void NXGeolocation::locationManager_didChangeAuthorizationStatus(Ref<CLLocationManager>,
                                                                 int status) {
  // Both forms of the delegate call end in the same method, so it has to cope with being told of
  // one decision twice.
  authorizationChanged(status);
}

void NXGeolocation::locationManagerDidChangeAuthorization(Ref<CLLocationManager> manager) {
  if (manager == nullptr) return;
  authorizationChanged(manager->authorizationStatusOfManager());
}

void NXGeolocation::authorizationChanged(int status) {
  // This status means that the user has not decided yet, so the stored block and the manager are
  // left alone.
  if (status == kCLAuthorizationStatusNotDetermined) return;
  if (status == kCLAuthorizationStatusDenied) {
    toErrorCallback_withCode_withMessage(callbackId_, kDenied, errorMsgWithCode(kDenied));
  } else {
    // Without a stored block there is nothing to resume; this is how a repeated report of a
    // permission ends.
    if (!requestLocationBlock_) return;
    // The block is taken out of the member before it runs, so a further status report arriving
    // meanwhile cannot start the same request twice.
    Block block = std::move(requestLocationBlock_);
    requestLocationBlock_ = nullptr;
    block();
  }
  // Reached after a denial and after the block has run. Clearing the manager is what allows a
  // later undecided call to open a new prompt.
  cleanBlockAndLocationManager();
}

void NXGeolocation::cleanBlockAndLocationManager() {
  requestLocationBlock_ = nullptr;
  if (locationManager_ != nullptr) locationManager_->setDelegate(nullptr);
  locationManager_ = nullptr;
}

// ---- providers ----

Ref<NXLocationServer> NXGeolocation::getLocationServerPorvider(const Json& name) {
  // Null stands for the system provider, but a number or an object is no name at all and gives
  // null.
  if (!name.is_null() && !name.is_string()) return nullptr;
  // The lower-cased name is the cache key, so "AMap" and "amap" share one provider object.
  const std::string key =
      name.is_null() ? "system" : ASCIIText::lowercased(name.get_ref<const std::string&>());
  if (auto found = locationServerProviders_.find(key); found != locationServerProviders_.end())
    return found->second;
  auto server = NXLocationServerManager::getLocationServerPorvider(key);
  // Only a usable provider is cached, so one that is not valid now is looked up afresh at the next
  // call.
  if (server == nullptr || !server->isLocationServiceValid()) return nullptr;
  locationServerProviders_[key] = server;
  return server;
}

Ref<NXLocationServer> NXGeolocation::getPriorityLocationServerPorvider(const Json& name) {
  auto server = getLocationServerPorvider(name);
  // An unknown or unusable provider is replaced by the system one, and the result is null only if
  // that fails as well.
  return server != nullptr ? server : getLocationServerPorvider("system");
}

std::string NXGeolocation::providerForname(const Json& name) {
  if (!name.is_string()) return "";
  const auto& table = NXLocationServerManager::locationProviderClassTable();
  auto found = table.find(name.get<std::string>());
  // The name is matched exactly as given, without lower-casing, and the class listed for it must
  // also exist at run time.
  if (found == table.end() || NSClassFromString(found->second) == nullptr) return "";
  return found->first;
}

Ref<NXLocationServer> NXGeolocation::providerForCoordsType(const std::string& coordsType) {
  static const std::map<std::string, std::vector<const char*>> candidates = {
      {"wgs84", {"system", "amap", "baidu"}},
      {"gcj02", {"amap", "baidu", "system"}},
      {"bd09ll", {"baidu", "amap", "system"}},
  };
  auto found = candidates.find(coordsType);
  if (found == candidates.end()) return nullptr;
  // The first usable provider in the list wins. For "gcj02" that is amap, then baidu if amap
  // cannot be had, and system last; a type outside the table gives null.
  for (const char* name : found->second) {
    if (auto server = getLocationServerPorvider(name)) return server;
  }
  return nullptr;
}

void NXGeolocation::getLocation(const Json& provider, const Json& coordsType,
                                bool enableHighAccuracy, bool isGeocode,
                                const std::string& callbackId,
                                const std::optional<std::string>& watchId) {
  const bool providerBlank = isBlank(provider);
  const bool coordsBlank = isBlank(coordsType);
  Ref<NXLocationServer> server;
  Json coords = coordsBlank ? Json() : coordsType;
  // Nothing given means the system provider with "wgs84". A coordinate type alone picks the
  // provider by preference, and a named provider is taken without any substitute. If only the
  // provider is named, `coords` stays null and the provider's own `getSupportCoorType` settles the
  // type.
  if (providerBlank && coordsBlank) {
    server = getLocationServerPorvider("system");
    coords = "wgs84";
  } else if (providerBlank) {
    server = providerForCoordsType(coordsType.get<std::string>());
  } else {
    server = getLocationServerPorvider(provider);
  }
  if (server == nullptr)
    return toErrorCallback_withCode_withMessage(callbackId, kNoProvider, "Not Support Provider");
  const std::optional<std::string> coordType = server->getSupportCoorType(coords);
  // This test and the ones around it come before the request is filed, so a refused call leaves
  // nothing behind for a later location to answer.
  if (!coordType)
    return toErrorCallback_withCode_withMessage(callbackId, kNoCoordsType,
                                                "Not Support CoordsType");
  if (!server->isLocationServicesEnabled()) {
    return toErrorCallback_withCode_withMessage(callbackId, kServicesOff,
                                                "Location Services No Enabled");
  }
  auto request = objc_new<NXLocationReqest>();
  // The provider's own name is stored, not the page's spelling, because the callbacks search the
  // filed requests by `providerName()`.
  request->providerType = server->providerName();
  request->isWatchReq = watchId.has_value();
  request->watchId = watchId;
  request->coordType = *coordType;
  request->JSResponseId = callbackId;
  request->isGeocode = isGeocode;
  // The request is filed and the delegate set before the start, so that a location delivered
  // straight away already finds someone to answer.
  locationReqSet_->addRequest(request);
  server->reGeocode = isGeocode;
  server->setDelegate(self());
  server->locationDescription = loationDescription_;
  server->allowsBackgroundLocationUpdates = allowsBackgroundLocationUpdates_;
  server->watchLocation = request->isWatchReq;
  server->startLocation(enableHighAccuracy);
}

// ---- provider callbacks ----

void NXGeolocation::locationServer_didUpdateLocations_geocodeCompletion(
    Ref<NXLocationServer> server, Ref<NSArray> locations, Ref<NXLocationAddress> address) {
  auto first = firstLocation(locations);
  if (server == nullptr || first == nullptr) return;
  bool needsGeocode = false;
  for (const auto& request : locationReqSet_->requestsForProvider(server->providerName())) {
    // A request that wants an address is passed over while none has come with the location. It
    // stays filed, which also keeps `finishIfIdle` from stopping the provider under it.
    if (request->isGeocode && address == nullptr) {
      needsGeocode = true;
      continue;
    }
    returnResponse(request, first, address, false);
    if (!request->isWatchReq) locationReqSet_->removeRequest(request);
    finishIfIdle(server);
  }
  if (!needsGeocode) return;
  // The whole batch is queued, not just the first location, and the look-ups then work through it
  // from the head.
  server->addLocations(allLocations(locations));
  reverseGeocodeLocation(server);
}

void NXGeolocation::reverseGeocodeLocation(const Ref<NXLocationServer>& server) {
  auto head = server->getFirstLocation();
  // One look-up runs at a time for each provider. Locations that arrive meanwhile wait in the
  // queue, and the completion starts the next one.
  if (server->isReversing || head == nullptr) return;
  // The flag is set before the call: set afterwards, it would undo the reset made by a completion
  // that comes back during the call.
  server->isReversing = true;
  server->reverseGeocodeLocation(head);
}

// A watch whose address look-up failed has lost its callback (-1501 is not kept), so it is
// unfiled with the one-shot requests; an idle provider then stops.
void NXGeolocation::locationServer_geocodeCompletion_error(Ref<NXLocationServer> server,
                                                           Ref<NXLocationAddress> address,
                                                           Ref<NSError> error) {
  if (server == nullptr) return;
  // The head is still the location that was sent for look-up, because it is removed only after the
  // answers below.
  if (auto head = server->getFirstLocation()) {
    for (const auto& request : locationReqSet_->requestsForProvider(server->providerName())) {
      returnResponse(request, head, address, error != nullptr);
      if (!request->isWatchReq || error != nullptr) locationReqSet_->removeRequest(request);
    }
  }
  // The finished head goes first and the flag next, since `reverseGeocodeLocation` returns at once
  // while the flag is set. With A, B and C queued, a watch is answered for each in turn, while a
  // lone one-shot request is done after A and the idle provider drops B and C.
  server->removeFirstLocation();
  server->isReversing = false;
  if (!locationReqSet_->hasRequests(server->providerName())) return finishIfIdle(server);
  reverseGeocodeLocation(server);
}

void NXGeolocation::amapLocationServer_didUpdateLocations_geocodeCompletion(
    Ref<NXLocationServer> server, Ref<NSArray> locations, Ref<NXLocationAddress> address) {
  auto first = firstLocation(locations);
  if (server == nullptr || first == nullptr) return;
  for (const auto& request : locationReqSet_->requestsForProvider(server->providerName())) {
    // Nothing waits for a look-up on this path: the address is passed on as it came, and a null
    // one simply leaves the address fields out.
    returnResponse(request, first, address, false);
    if (!request->isWatchReq) locationReqSet_->removeRequest(request);
  }
  finishIfIdle(server);
}

void NXGeolocation::locationServer_didFailWithError(Ref<NXLocationServer> server,
                                                    Ref<NSError> error) {
  if (server == nullptr) return;
  // A null error gives an empty message, and the requests are still answered.
  const std::string message = error != nullptr ? error->localizedDescription() : "";
  for (const auto& request : locationReqSet_->requestsForProvider(server->providerName())) {
    toErrorCallback_withCode_withMessage(request->JSResponseId, kProviderFailed, message);
    // Watches are unfiled here as well as one-shot requests, so after a failure a page has to
    // start its watch again.
    locationReqSet_->removeRequest(request);
  }
}

void NXGeolocation::finishIfIdle(const Ref<NXLocationServer>& server) {
  // Another page request may share this provider, so it is emptied and stopped only when the last
  // one is gone.
  if (locationReqSet_->hasRequests(server->providerName())) return;
  server->removeAllLocation();
  server->stopLocation();
}

// ---- answers ----

Json NXGeolocation::positionResult(const Ref<NXLocationReqest>& request,
                                   const Ref<CLLocation>& location,
                                   const Ref<NXLocationAddress>& address, double timestamp) const {
  Json result{{g_mvr_string_timestamp, timestamp}};
  // A value of -1 marks speed, vertical accuracy or course as unknown, and the key is then left
  // out. A speed of 0 is a real reading and is kept.
  if (location->speed() != -1) result[g_mvr_string_velocity] = location->speed();
  if (location->verticalAccuracy() != -1)
    result[g_mvr_string_altitudeAccuracy] = location->verticalAccuracy();
  result[g_mvr_string_accuracy] = location->horizontalAccuracy();
  if (location->course() != -1) result[g_mvr_string_heading] = location->course();
  result[g_mvr_string_altitude] = location->altitude();
  result["coordsType"] = request->coordType;
  result[g_mvr_string_latitude] = location->latitude();
  result[g_mvr_string_longitude] = location->longitude();
  if (address != nullptr) {
    Json object = address->toJSObject(false);
    // The address object wraps its fields in an inner "address", which is lifted out so that the
    // page does not find one nested in another. The formatted text goes in beside it only when
    // there is one.
    result["address"] = std::move(object["address"]);
    if (address->addresses) result["addresses"] = *address->addresses;
  }
  return result;
}

void NXGeolocation::returnResponse(const Ref<NXLocationReqest>& request,
                                   const Ref<CLLocation>& location,
                                   const Ref<NXLocationAddress>& address, bool failedAddress) {
  // Seconds become milliseconds, so 1.5 gives 1500. This is the time of the answer, not of the
  // measurement, and the result and the stored position share the one value.
  const double timestamp = RunLoopClock::wallNow() * 1000;
  auto result = MVRPluginResult::resultWithStatus_messageAsDictionary(
      MVRCommandStatus::OK, positionResult(request, location, address, timestamp));
  // When only the address failed, the error still carries the position as JSON text, so the page
  // does not lose it; the callback ends there, even for a watch.
  if (failedAddress) {
    toErrorCallback_withCode_withMessage_withResult_keepCallback(
        request->JSResponseId, kAddressFailed,
        ZVLocalizable::devLocalizedStringForKey("Coordinate address resolution failed"),
        result->message().dump(), false);
  } else {
    // A watch keeps its callback for further positions, and a one-shot request gives it up with
    // this answer.
    result->setKeepCallback(request->isWatchReq);
    toCallback_withReslut(request->JSResponseId, result->toJSONString());
  }
  // The position itself is good even when its address was not found, so it is stored in both
  // cases.
  writeLastPosition(request, location, timestamp, result->toJSONString());
}

// The host reads the last position from the user defaults; they are written at once.
void NXGeolocation::writeLastPosition(const Ref<NXLocationReqest>& request,
                                      const Ref<CLLocation>& location, double timestamp,
                                      const std::string& resultJSON) const {
  NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
  // The larger of the two accuracies is stored, which is the worse one: 10 vertical and 65
  // horizontal give 65. An unknown vertical value of -1 therefore never hides a valid horizontal
  // one.
  defaults.setObject(
      Json{{"type", request->coordType},
           {"lon", location->longitude()},
           {"lat", location->latitude()},
           {"accuracy", std::max(location->verticalAccuracy(), location->horizontalAccuracy())},
           {"ts", timestamp}},
      "ZVADPosition");
  defaults.setObject(resultJSON, "MVRQiroLastPosInfomation");
  defaults.synchronize();
}
