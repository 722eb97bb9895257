/*
 * Hands out one shared instance, created on first use, to native code and scripts.
 */
#include "platform/foundation/NSNull.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSNull) {
  builder.scriptVisible().scriptClassMethod<&NSNull::null>("null");
}

Ref<NSNull> NSNull::null() {
  static const Ref<NSNull> shared = objc_new<NSNull>();
  return shared;
}
