#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/NXPlugin.h"
#include "platform/foundation/NSArray.h"
#include "platform/location/CLLocationManager.h"
#include "plugins/location/NXLocationAddress.h"
#include "plugins/location/NXLocationReqestSet.h"
#include "plugins/location/NXLocationServer.h"

// The page API for positions. Each call is filed as a request under a location provider
// chosen by the page's provider name and coordsType; the provider's fixes, addresses and
// failures answer every request waiting on it. All on the main thread.
//   getCurrentPosition: [callback id, enableHighAccuracy, -, coordsType, provider, geocode]
//     answers once: a position or an error.
//   watchPosition: [callback id, watch id, enableHighAccuracy, coordsType, provider, geocode]
//     answers every fix (kept callback) until clearWatch:, a provider failure or a failed
//     address look-up (-1501, which ends the watch).
//   clearWatch: [watch id] (any letter case) answers nothing.
// Errors: 1 authorization denied (to the latest call's callback id), -1501 the address look-up
// failed (carries the position), -1502 the provider failed, -1503 no provider, -1504 the
// provider refuses the coordsType, -1505 location services are off. After every position
// answer the user defaults hold "ZVADPosition" and "MVRQiroLastPosInfomation".
class NXGeolocation : public NXPlugin {
  OBJC_CLASS(NXGeolocation, NXPlugin);

  Ref<NSObject> init() override;
  ~NXGeolocation() override;

  void getCurrentPosition(Ref<NXMethod> method);
  void watchPosition(Ref<NXMethod> method);
  void clearWatch(Ref<NXMethod> method);

  // The navigator's permission word: "denied", "authorized" or "notDetermined".
  static std::string locationAuthorized();
  static bool locationServicesEnabled();
  static bool locationReducedAccuracy();
  static bool authorizeSystemStatus();
  // 0 not determined, 1 restricted or denied, 3 otherwise.
  long authorizeStatus() const;
  // The cached or new provider for the name, else the "system" one.
  Ref<NXLocationServer> getPriorityLocationServerPorvider(const Json& name);
  // "system", "baidu" or "amap" when the name is one of them and its class exists, else "".
  static std::string providerForname(const Json& name);
  std::string errorMsgWithCode(long code) const override;

  // Provider callbacks.
  void locationServer_didUpdateLocations_geocodeCompletion(Ref<NXLocationServer> server,
                                                           Ref<NSArray> locations,
                                                           Ref<NXLocationAddress> address);
  void amapLocationServer_didUpdateLocations_geocodeCompletion(Ref<NXLocationServer> server,
                                                               Ref<NSArray> locations,
                                                               Ref<NXLocationAddress> address);
  void locationServer_didFailWithError(Ref<NXLocationServer> server, Ref<NSError> error);
  void locationServer_geocodeCompletion_error(Ref<NXLocationServer> server,
                                              Ref<NXLocationAddress> address, Ref<NSError> error);
  // System location manager callbacks: only authorization matters.
  void locationManager_didChangeAuthorizationStatus(Ref<CLLocationManager> manager, int status);
  void locationManagerDidChangeAuthorization(Ref<CLLocationManager> manager);
  void locationManager_didUpdateLocations(Ref<CLLocationManager>, Ref<NSArray>) {}
  void locationManager_didFailWithError(Ref<CLLocationManager>, Ref<NSError>) {}

 private:
  using Block = std::function<void()>;

  void locate(const Ref<NXMethod>& method, bool isWatch);
  void checkLocationAuthorizationStatus(Block block);
  void authorizationChanged(int status);
  void cleanBlockAndLocationManager();
  void getLocation(const Json& provider, const Json& coordsType, bool enableHighAccuracy,
                   bool isGeocode, const std::string& callbackId,
                   const std::optional<std::string>& watchId);
  Ref<NXLocationServer> getLocationServerPorvider(const Json& name);
  Ref<NXLocationServer> providerForCoordsType(const std::string& coordsType);
  void reverseGeocodeLocation(const Ref<NXLocationServer>& server);
  void answerAll(const Ref<NXLocationServer>& server, const Ref<CLLocation>& location,
                 const Ref<NXLocationAddress>& address);
  void finishIfIdle(const Ref<NXLocationServer>& server);
  Json positionResult(const Ref<NXLocationReqest>& request, const Ref<CLLocation>& location,
                      const Ref<NXLocationAddress>& address, double timestamp) const;
  void returnResponse(const Ref<NXLocationReqest>& request, const Ref<CLLocation>& location,
                      const Ref<NXLocationAddress>& address, bool failedAddress);
  void writeLastPosition(const Ref<NXLocationReqest>& request, const Ref<CLLocation>& location,
                         double timestamp, const std::string& resultJSON) const;

  Ref<NXLocationReqestSet> locationReqSet_;
  std::map<std::string, Ref<NXLocationServer>> locationServerProviders_;
  bool allowsBackgroundLocationUpdates_ = false;
  long loationDescription_ = 0;
  std::string callbackId_;
  Block requestLocationBlock_;
  Ref<CLLocationManager> locationManager_;
};
