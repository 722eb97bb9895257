/*
 * Implements PayResp for the object runtime with an empty builder body.
 */
#include "platform/payments/PayResp.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PayResp) {}
