/*
 * Implements PayReq for the object runtime with an empty builder body.
 */
#include "platform/payments/PayReq.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PayReq) {}
