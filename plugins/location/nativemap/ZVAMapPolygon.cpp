/*
 * Registers the polygon overlay class, adding no methods of its own.
 */
#include "plugins/location/nativemap/ZVAMapPolygon.h"

OBJC_IMPLEMENT(ZVAMapPolygon) {}
