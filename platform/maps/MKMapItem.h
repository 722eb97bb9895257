#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/NSObject.h"

// A place the system maps application shows: the device's current location, or a coordinate
// with an optional name. Opening items hands the maps application an https address
// (UIApplication openURL): one item is shown as a pin, two are a route from the first to the
// second, driving when the launch options ask for it. Main thread.
class MKMapItem : public NSObject {
  OBJC_CLASS(MKMapItem, NSObject);

 public:
  using Json = nlohmann::ordered_json;
  static constexpr const char* MKLaunchOptionsDirectionsModeKey =
      "MKLaunchOptionsDirectionsModeKey";
  static constexpr const char* MKLaunchOptionsDirectionsModeDriving =
      "MKLaunchOptionsDirectionsModeDriving";
  static constexpr const char* MKLaunchOptionsShowsTrafficKey = "MKLaunchOptionsShowsTrafficKey";
  static constexpr const char* kMapsHost = "maps.apple.com";

  static Ref<MKMapItem> mapItemForCurrentLocation();
  // A placemark at the coordinate, without address.
  static Ref<MKMapItem> initWithPlacemark(CLLocationCoordinate2D coordinate);

  bool isCurrentLocation() const { return currentLocation_; }
  CLLocationCoordinate2D coordinate() const { return coordinate_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Whether the maps application took the address.
  static bool openMapsWithItems_launchOptions(const std::vector<Ref<MKMapItem>>& items,
                                              const Json& launchOptions);
  bool openInMapsWithLaunchOptions(const Json& launchOptions);

 private:
  // The item as an address parameter: "Current Location", or "lat,lon".
  std::string place() const;

  bool currentLocation_ = false;
  CLLocationCoordinate2D coordinate_;
  std::string name_;
};
