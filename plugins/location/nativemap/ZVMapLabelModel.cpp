/*
 * Registers the label model, a plain holder of values without methods.
 */
#include "plugins/location/nativemap/ZVMapLabelModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVMapLabelModel) {}
