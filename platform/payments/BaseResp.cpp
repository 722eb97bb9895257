/*
 * Implements BaseResp for the object runtime with an empty builder body.
 */
#include "platform/payments/BaseResp.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(BaseResp) {}
