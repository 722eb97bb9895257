/*
 * An empty OBJC_IMPLEMENT body: the menu's accessors stay C++ only.
 */
#include "host/ZVSANavMenuStore.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVSANavMenuStore) {}
