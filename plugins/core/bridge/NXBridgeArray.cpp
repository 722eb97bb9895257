/*
 * Registers a growable array class for scripts and edits the element storage it inherits.
 */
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
  builder.scriptVisible()
      .scriptMethod<&NXBridgeArray::addObject>("addObject:")
      .scriptMethod<&NXBridgeArray::removeAllObjects>("removeAllObjects");
}

void NXBridgeArray::addObject(const Ref<NSObject>& object) {
  if (object != nullptr) objects_.push_back(object);
}

void NXBridgeArray::removeAllObjects() {
  // The swap empties the array before the elements are released, so a destructor that reaches back
  // into it finds it empty, not half cleared.
  std::vector<Ref<NSObject>> released;
  released.swap(objects_);
}
