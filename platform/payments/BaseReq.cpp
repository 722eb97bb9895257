/*
 * Implements BaseReq for the object runtime with an empty builder body.
 */
#include "platform/payments/BaseReq.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(BaseReq) {}
