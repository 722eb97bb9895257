#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/maps/AMapSearchTypes.h"

// The search service's requests. A request is shared with the service until its answer, and
// the answer names it again, so a delegate with several requests out tells them apart by
// identity.
struct AMapSearchObject {
  virtual ~AMapSearchObject() = default;
};

struct AMapPOISearchBaseRequest : AMapSearchObject {
  std::string keywords, types;
  long page = 1;     // from 1
  long offset = 20;  // results per page
  long sortrule = 0;
};

struct AMapPOIKeywordsSearchRequest : AMapPOISearchBaseRequest {
  std::string city;
  bool cityLimit = false;
  std::optional<AMapGeoPoint> location;
};

struct AMapPOIAroundSearchRequest : AMapPOISearchBaseRequest {
  std::optional<AMapGeoPoint> location;
  long radius = 3000;
  std::string city;
};

struct AMapGeoPolygon {
  std::vector<AMapGeoPoint> points;
};

struct AMapPOIPolygonSearchRequest : AMapPOISearchBaseRequest {
  AMapGeoPolygon polygon;
};

struct AMapGeocodeSearchRequest : AMapSearchObject {
  std::string address, city;
};

struct AMapReGeocodeSearchRequest : AMapSearchObject {
  std::optional<AMapGeoPoint> location;
  long radius = 1000;
};

struct AMapInputTipsSearchRequest : AMapSearchObject {
  std::string keywords, city, types;
  std::string location;  // "lon,lat" as the caller wrote it, or empty
  bool cityLimit = false;
};

struct AMapRouteSearchBaseRequest : AMapSearchObject {
  std::optional<AMapGeoPoint> origin, destination;
};

// Strategies: 0 fastest, 1 no tolls, 2 shortest, 6 no expressway; others count as 0.
struct AMapDrivingCalRouteSearchRequest : AMapRouteSearchBaseRequest {
  long strategy = 0;
};

struct AMapWalkingRouteSearchRequest : AMapRouteSearchBaseRequest {};

// Strategies: 0 fastest, 1 cheapest, 2 fewest transfers, 3 least walking.
struct AMapTransitRouteSearchRequest : AMapRouteSearchBaseRequest {
  std::string city;
  long strategy = 0;
};

struct AMapPOISearchResponse {
  long count = 0;
  std::vector<AMapPOI> pois;
};

struct AMapGeocodeSearchResponse {
  long count = 0;
  std::vector<AMapGeocode> geocodes;
};

struct AMapReGeocodeSearchResponse {
  std::optional<AMapReGeocode> regeocode;
};

struct AMapInputTipsSearchResponse {
  long count = 0;
  std::vector<AMapTip> tips;
};

struct AMapRouteSearchResponse {
  long count = 0;
  std::optional<AMapRoute> route;
};
