/*
 * Builds arrays by moving a vector in at creation, and offers scripts the count and bounds-checked
 * element access.
 */
#include "platform/foundation/NSArray.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSArray) {
  builder.scriptVisible()
      .scriptMethod<&NSArray::count>("count")
      .scriptMethod<&NSArray::objectAtIndex>("objectAtIndex:");
}

Ref<NSArray> NSArray::arrayWithObjects(std::vector<Ref<NSObject>> objects) {
  auto array = objc_new<NSArray>();
  array->objects_ = std::move(objects);
  return array;
}

Ref<NSObject> NSArray::objectAtIndex(unsigned long index) const {
  // With two objects, indexes 0 and 1 give objects and 2 already gives null.
  return index < objects_.size() ? objects_[index] : nullptr;
}
