/*
 * Registers the circle model class, adding no methods of its own.
 */
#include "plugins/location/nativemap/ZVCircleModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVCircleModel) {}
