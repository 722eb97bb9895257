#pragma once

#include "plugins/media/video/H5DanmakuManager.h"

// The comment layer of players on native-rendered pages: the same layer under its own name.
class WXH5DanmakuManager : public H5DanmakuManager {
  OBJC_CLASS(WXH5DanmakuManager, H5DanmakuManager);
};
