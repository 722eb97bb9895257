/*
 * Defines the polyline model's class; the body is empty, as it only holds data.
 */
#include "plugins/location/nativemap/ZVPolylineModel.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVPolylineModel) {}
