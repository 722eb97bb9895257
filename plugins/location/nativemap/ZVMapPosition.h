#pragma once

#include "platform/objc/NSObject.h"

// Where a control button sits over the map, in points of the map view.
class ZVMapPosition : public NSObject {
  OBJC_CLASS(ZVMapPosition, NSObject);

  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};
