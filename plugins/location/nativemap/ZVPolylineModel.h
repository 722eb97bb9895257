#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"
#include "platform/objc/NSObject.h"

// A page polyline. Values marked raw are kept as the page gave them; `colorList` is filled
// by the map controller from the raw list when it draws a multi-coloured line.
class ZVPolylineModel : public NSObject {
  OBJC_CLASS(ZVPolylineModel, NSObject);
  using Json = nlohmann::ordered_json;

  Json points;      // raw
  Json _colorList;  // raw
  std::vector<Ref<UIColor>> colorList;
  std::string color;
  double width = 0;
  bool dottedLine = false;
  bool arrowLine = false;
  Json arrowIconPath;  // raw
  Json borderColor;    // raw
  double borderWidth = 0;
  std::string level;
};
