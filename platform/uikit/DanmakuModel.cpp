/*
 * Registers the comment model's class, binding no selectors to it.
 */
#include "platform/uikit/DanmakuModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(DanmakuModel) {}
