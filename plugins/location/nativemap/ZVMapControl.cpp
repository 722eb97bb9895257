/*
 * Registers the control button's class, which only adds fields to UIButton.
 */
#include "plugins/location/nativemap/ZVMapControl.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVMapControl) {}
