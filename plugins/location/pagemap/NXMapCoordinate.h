#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/ClassBuilder.h"

// A page map point: longitude and latitude in degrees (GCJ-02).
class NXMapCoordinate : public NSObject {
  OBJC_CLASS(NXMapCoordinate, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<NXMapCoordinate> pointWithLongitude_latitude(double longitude, double latitude);
  // Null unless a dictionary; "longitude" and "latitude" are read from numbers or numeric
  // texts, else left 0. A value that is not finite counts as unreadable (0).
  static Ref<NXMapCoordinate> pointWithJSON(const Json& object);

  // The readable points of an array's elements, others skipped; empty for a non-array.
  static std::vector<CLLocationCoordinate2D> coordinatesWithJSON(const Json& array);

  double longitude() const { return longitude_; }
  double latitude() const { return latitude_; }
  Json toJSON() const;
  // The point expression of the page's scripts.
  std::string JSObject() const;
  CLLocationCoordinate2D point2CLCoordinate() const { return {latitude_, longitude_}; }

 private:
  double longitude_ = 0;
  double latitude_ = 0;
};
