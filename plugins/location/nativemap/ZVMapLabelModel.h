#pragma once

#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/objc/NSObject.h"

// The label shown below a marker's icon. Lengths are points; `textAlign` 0 left, 1 centre,
// 2 right.
class ZVMapLabelModel : public NSObject {
  OBJC_CLASS(ZVMapLabelModel, NSObject);

  std::string content;
  Ref<UIColor> color;
  double fontSize = 0;
  double anchorX = 0;
  double anchorY = 0;
  double borderWidth = 0;
  Ref<UIColor> borderColor;
  double borderRadius = 0;
  Ref<UIColor> bgColor;
  double padding = 0;
  long textAlign = 0;
  double width = 0;
  double height = 0;
  double alpha = 1;
};
