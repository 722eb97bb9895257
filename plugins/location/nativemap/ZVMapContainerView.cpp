/*
 * Registers the container view's class; it adds no methods of its own.
 */
#include "plugins/location/nativemap/ZVMapContainerView.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVMapContainerView) {}
