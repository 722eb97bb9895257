/*
 * Defines the polygon model's class; the body is empty, as it only holds data.
 */
#include "plugins/location/nativemap/ZVPolygonModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVPolygonModel) {}
