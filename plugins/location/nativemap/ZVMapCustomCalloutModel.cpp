/*
 * Registers the custom callout model, which inherits its whole content unchanged.
 */
#include "plugins/location/nativemap/ZVMapCustomCalloutModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVMapCustomCalloutModel) {}
