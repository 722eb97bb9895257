/*
 * Registers the ground overlay class, adding no methods of its own.
 */
#include "plugins/location/nativemap/ZVAMapGroundOverlay.h"

OBJC_IMPLEMENT(ZVAMapGroundOverlay) {}
