/*
 * Registers the circle overlay class, adding no methods of its own.
 */
#include "plugins/location/nativemap/ZVAMapCircle.h"

OBJC_IMPLEMENT(ZVAMapCircle) {}
