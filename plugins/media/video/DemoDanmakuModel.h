#pragma once

#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/DanmakuModel.h"

// A comment as the player's comment layer sends it.
class DemoDanmakuModel : public DanmakuModel {
  OBJC_CLASS(DemoDanmakuModel, DanmakuModel);

  explicit DemoDanmakuModel(long type = 0) : DanmakuModel(type) {}

  bool selfFlag = false;
  std::string text;
  Ref<UIColor> textColor;
  Ref<UIFont> textFont;
};
