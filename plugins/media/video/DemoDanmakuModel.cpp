#include "plugins/media/video/DemoDanmakuModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(DemoDanmakuModel) {}
