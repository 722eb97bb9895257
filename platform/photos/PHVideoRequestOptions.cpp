/*
 * Registers the options class with the runtime, adding no methods.
 */
#include "platform/photos/PHVideoRequestOptions.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PHVideoRequestOptions) {}
