/*
 * Registers the class under its own name and adds no behaviour.
 */
#include "plugins/media/video/WXH5DanmakuManager.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXH5DanmakuManager) {}
