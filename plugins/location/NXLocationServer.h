#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/CLLocation.h"

// Base of the location providers: one location service behind a common face, so the
// geolocation plugin can start, stop and reverse-geocode without knowing which service runs.
// The delegate (weak) hears, each only when it answers the selector:
//   "locationServer:didUpdateLocations:geocodeCompletion:" (provider, locations, address/nil)
//   "amapLocationServer:didUpdateLocations:geocodeCompletion:" (the map SDK provider's)
//   "locationServer:didFailWithError:" (provider, error)
//   "locationServer:geocodeCompletion:error:" (provider, address/nil, error/nil)
// The reverse-geocoding queue and `isReversing` are driven by the owner. Main thread.
class NXLocationServer : public NSObject {
  OBJC_CLASS(NXLocationServer, NSObject);
  using Json = nlohmann::ordered_json;

  virtual bool isLocationServicesEnabled() const;
  virtual bool isLocationServiceValid() const { return true; }
  virtual std::string getDefalutCoorType() const { return "wgs84"; }
  // The coordinate type the provider delivers for the page's value, or nullopt.
  virtual std::optional<std::string> getSupportCoorType(const Json& value) const;
  virtual void startLocation(bool highAccuracy);
  virtual void stopLocation() {}
  virtual void reverseGeocodeLocation(const Ref<CLLocation>& location);
  static int authorizedStatus();

  // The reverse-geocoding queue, oldest first. Fixes come faster than a geocoder answers,
  // so it holds at most the head (being geocoded) and the newest fix after it.
  void addLocations(const std::vector<Ref<CLLocation>>& locations);
  Ref<CLLocation> getFirstLocation() const;
  void removeFirstLocation();
  void removeAllLocation() { reverseLocations_.clear(); }
  std::size_t queuedLocationCount() const { return reverseLocations_.size(); }

  bool allowsBackgroundLocationUpdates = false;
  bool isReversing = false;
  bool reGeocode = false;
  bool watchLocation = false;
  long locationDescription = 0;  // 1: the application declares always-usage

  const std::string& providerName() const { return providerName_; }
  void setProviderName(std::string name) { providerName_ = std::move(name); }
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

 protected:
  // Sends to the delegate when it answers the selector.
  void tellDelegate(const char* selector, std::initializer_list<id> arguments);

 private:
  std::vector<Ref<CLLocation>> reverseLocations_;
  std::string providerName_;
  WeakRef<NSObject> delegate_;
};
