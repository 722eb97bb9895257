#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/maps/MAGeometry.h"
#include "platform/objc/NSObject.h"

// A page circle: centre, radius in metres; colours raw as the page gave them.
class ZVCircleModel : public NSObject {
  OBJC_CLASS(ZVCircleModel, NSObject);
  using Json = nlohmann::ordered_json;

  CLLocationCoordinate2D coord;
  double radius = 0;
  Json color;      // raw
  Json fillColor;  // raw
  double strokeWidth = 0;
  std::string level;
};
