/*
 * Registers the position class, a plain holder of four numbers.
 */
#include "plugins/location/nativemap/ZVMapPosition.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVMapPosition) {}
