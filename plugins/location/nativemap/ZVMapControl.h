#pragma once

#include <nlohmann/json.hpp>

#include "platform/uikit/UIButton.h"
#include "plugins/location/nativemap/ZVMapPosition.h"

// A page control: a custom button over the map showing its icon at its position.
class ZVMapControl : public UIButton {
  OBJC_CLASS(ZVMapControl, UIButton);
  using Json = nlohmann::ordered_json;

  long long _id = 0;
  Json iconPath;  // raw
  bool clickable = false;
  Ref<ZVMapPosition> position;
};
