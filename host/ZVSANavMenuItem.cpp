/*
 * An empty OBJC_IMPLEMENT body: no selectors are exposed here.
 */
#include "host/ZVSANavMenuItem.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVSANavMenuItem) {}
