/*
 * Registers the marker model, a plain holder of values without methods.
 */
#include "plugins/location/nativemap/ZVMapMarkerModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVMapMarkerModel) {}
