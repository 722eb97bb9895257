/*
 * Implements the request options with an empty body: plain fields, no methods.
 */
#include "platform/photos/PHImageRequestOptions.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PHImageRequestOptions) {}
