/*
 * Holds the request class's OBJC_IMPLEMENT, whose body is empty.
 */
#include "platform/payments/WXLaunchMiniProgramReq.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXLaunchMiniProgramReq) {}
