#include "plugins/core/bridge/NXBridgeArray.h"

#include "platform/objc/ClassBuilder.h"

Class NXBridgeArray::class_() {
  static const Class cls = ClassBuilder<NXBridgeArray>::build("__NSArrayM", super::class_());
  return cls;
}

namespace {
[[maybe_unused]] const Class NXBridgeArrayRegisteredAtLoad = NXBridgeArray::class_();
}

void NXBridgeArray::describeClass(ClassBuilder<NXBridgeArray>& builder) {
  builder.method<&NXBridgeArray::addObject>("addObject:")
      .method<&NXBridgeArray::count>("count")
      .method<&NXBridgeArray::objectAtIndex>("objectAtIndex:")
      .method<&NXBridgeArray::removeAllObjects>("removeAllObjects");
}

void NXBridgeArray::addObject(const Ref<NSObject>& object) {
  if (object == nullptr) return;
  std::lock_guard guard(lock_);
  objects_.push_back(object);
}

unsigned long NXBridgeArray::count() const {
  std::lock_guard guard(lock_);
  return objects_.size();
}

Ref<NSObject> NXBridgeArray::objectAtIndex(unsigned long index) const {
  std::lock_guard guard(lock_);
  return index < objects_.size() ? objects_[index] : nullptr;
}

void NXBridgeArray::removeAllObjects() {
  std::vector<Ref<NSObject>> released;
  std::lock_guard guard(lock_);
  released.swap(objects_);
}
