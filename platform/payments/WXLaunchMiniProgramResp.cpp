/*
 * Holds the response class's OBJC_IMPLEMENT, whose body is empty.
 */
#include "platform/payments/WXLaunchMiniProgramResp.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXLaunchMiniProgramResp) {}
