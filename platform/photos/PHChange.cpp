/*
 * Implements a change notice that carries no details of its own.
 */
#include "platform/photos/PHChange.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PHChange) {}
