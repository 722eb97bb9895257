#pragma once

#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/objc/NSObject.h"

// The drawn callout of a marker. `display` "ALWAYS" keeps it shown; any other value shows it
// while the marker is selected. Lengths are points; `textAlign` 0 left, 1 centre, 2 right.
class ZVMapCalloutModel : public NSObject {
  OBJC_CLASS(ZVMapCalloutModel, NSObject);

  std::string content;
  Ref<UIColor> color;
  double fontSize = 0;
  double borderRadius = 0;
  double borderWidth = 0;
  Ref<UIColor> borderColor;
  Ref<UIColor> bgColor;
  double padding = 0;
  std::string display;
  long textAlign = 0;
  long anchorX = 0;
  long anchorY = 0;
};
