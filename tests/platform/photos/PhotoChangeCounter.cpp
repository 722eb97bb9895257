/*
 * Registers the observer's selector so the library can reach it, and counts each call.
 */
#include "tests/platform/photos/PhotoChangeCounter.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PhotoChangeCounter) {
  builder.method<&PhotoChangeCounter::photoLibraryDidChange>("photoLibraryDidChange:");
}

void PhotoChangeCounter::photoLibraryDidChange(const Ref<NSObject>&) {
  ++changes;
}
