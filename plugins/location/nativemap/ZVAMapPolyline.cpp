/*
 * Registers the polyline overlay class, adding no methods of its own.
 */
#include "plugins/location/nativemap/ZVAMapPolyline.h"

OBJC_IMPLEMENT(ZVAMapPolyline) {}
