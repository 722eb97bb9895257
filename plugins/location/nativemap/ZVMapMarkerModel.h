#pragma once

#include <optional>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/maps/MAGeometry.h"
#include "plugins/location/nativemap/ZVMapCalloutModel.h"
#include "plugins/location/nativemap/ZVMapCustomCalloutModel.h"
#include "plugins/location/nativemap/ZVMapLabelModel.h"

// One page marker. Updates change the same object in place, so the annotations holding it
// see the new values. `anchor` is in fractions of the icon size; `width` and `height` points.
class ZVMapMarkerModel : public NSObject {
  OBJC_CLASS(ZVMapMarkerModel, NSObject);

  CLLocationCoordinate2D coordinate;
  std::optional<std::string> title;
  long long _id = 0;
  std::string iconPath;
  double alpha = 0;
  long long zIndex = 0;
  long long rotate = 0;
  CGPoint anchor{};
  double width = 0;
  double height = 0;
  // Set by the map controller while the marker moves, never by the page.
  double translateRotate = 0;
  bool autoTranslateRotate = false;
  std::string ariaLabel;
  bool joinCluster = false;
  Ref<ZVMapCalloutModel> callout;
  Ref<ZVMapLabelModel> labelModel;
  Ref<ZVMapCustomCalloutModel> customCallout;
};
