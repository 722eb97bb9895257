/*
 * Registers the request class with the runtime and adds no methods.
 */
#include "plugins/location/NXLocationReqest.h"

OBJC_IMPLEMENT(NXLocationReqest) {}
