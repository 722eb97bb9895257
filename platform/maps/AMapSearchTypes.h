#pragma once

#include <optional>
#include <string>
#include <vector>

// The records the map SDK's search service answers with, GCJ-02 throughout. Plain values:
// the service fills them once and hands them over; nothing changes them afterwards.
struct AMapGeoPoint {
  double latitude = 0;
  double longitude = 0;
  static AMapGeoPoint locationWithLatitude_longitude(double latitude, double longitude) {
    return {latitude, longitude};
  }
};

struct AMapPOI {
  std::string uid, name, type, address, city, district, tel, postcode;
  AMapGeoPoint location;
  long distance = 0;  // metres from an around search's centre, else 0
};

struct AMapGeocode {
  std::string formattedAddress, province, city, district, street, number, level;
  AMapGeoPoint location;
};

struct AMapStreetNumber {
  std::string street, number;
  AMapGeoPoint location;
  long distance = 0;
};

struct AMapAddressComponent {
  std::string province, city, district;
  std::optional<AMapStreetNumber> streetNumber;
};

struct AMapReGeocode {
  std::string formattedAddress;
  AMapAddressComponent addressComponent;
  std::vector<AMapPOI> pois;
};

struct AMapTip {
  std::string uid, name, district, address;
  std::optional<AMapGeoPoint> location;
};

// One stretch of a path along one road; `polyline` is "lon,lat;lon,lat;...".
struct AMapStep {
  std::string instruction, orientation, road, polyline;
  long distance = 0;
  long duration = 0;  // seconds
  long tollDistance = 0;
};

struct AMapPath {
  long distance = 0;
  long duration = 0;
  std::string strategy;
  double tolls = 0;
  long tollDistance = 0;
  std::vector<AMapStep> steps;
};

struct AMapBusStop {
  std::string name;
  AMapGeoPoint location;
};

struct AMapBusLine {
  std::string name, type, polyline;
  AMapBusStop departureStop, arrivalStop;
  std::vector<AMapBusStop> viaBusStops;
  long distance = 0;
  long duration = 0;
};

struct AMapWalking {
  AMapGeoPoint origin, destination;
  long distance = 0;
  long duration = 0;
  std::vector<AMapStep> steps;
};

struct AMapSegment {
  std::optional<AMapWalking> walking;
  std::vector<AMapBusLine> buslines;
};

struct AMapTransit {
  double cost = 0;
  long duration = 0;
  long walkingDistance = 0;
  long distance = 0;
  std::vector<AMapSegment> segments;
};

struct AMapRoute {
  AMapGeoPoint origin, destination;
  double taxiCost = 0;
  std::vector<AMapPath> paths;
  std::vector<AMapTransit> transits;
};
