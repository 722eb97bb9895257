#pragma once

#include <string>

#include "platform/maps/MAGeometry.h"

// A waiting geocode (type 0: city and address) or reverse geocode (type 1: the point) of the
// page map bridge's queue, with the page's callback id.
struct NXMapGeoReq {
  int reqType = 0;
  std::string city;
  std::string address;
  std::string callbackId;
  CLLocationCoordinate2D coordinate2D;
};
