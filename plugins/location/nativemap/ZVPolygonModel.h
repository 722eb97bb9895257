#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

// A page polygon; values marked raw are kept as the page gave them.
class ZVPolygonModel : public NSObject {
  OBJC_CLASS(ZVPolygonModel, NSObject);
  using Json = nlohmann::ordered_json;

  Json points;  // raw
  double strokeWidth = 0;
  Json strokeColor;  // raw
  Json fillColor;    // raw
  long long zIndex = 0;
  std::string level;
};
