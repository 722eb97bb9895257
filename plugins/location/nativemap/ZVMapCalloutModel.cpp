/*
 * Registers the callout model, a plain holder of values, with the runtime.
 */
#include "plugins/location/nativemap/ZVMapCalloutModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVMapCalloutModel) {}
