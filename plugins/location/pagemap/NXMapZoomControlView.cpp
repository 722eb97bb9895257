/*
 * Adds no behaviour to UIStepper; range and value handling stay there.
 */
#include "plugins/location/pagemap/NXMapZoomControlView.h"

OBJC_IMPLEMENT(NXMapZoomControlView) {}
