/*
 * Adds no methods of its own; requests run through PHImageManager.
 */
#include "platform/photos/PHCachingImageManager.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PHCachingImageManager) {}
