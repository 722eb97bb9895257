/*
 * Wraps one malloc block whose ownership passes to the object and ends in free. Both factories
 * finish in initWithPtr, structWithBytes after copying the bytes.
 */
#include "plugins/core/bridge/NXStruct.h"

#include <cstdlib>
#include <cstring>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXStruct) {
  builder.scriptVisible().scriptMethod<&NXStruct::size>("size");
}

NXStruct::~NXStruct() {
  std::free(ptr_);
}

Ref<NXStruct> NXStruct::structWithPtr(void* ptr, std::size_t size, std::string encoding) {
  if (ptr == nullptr) return nullptr;
  return objc_new<NXStruct>()->initWithPtr(ptr, size, std::move(encoding));
}

Ref<NXStruct> NXStruct::structWithBytes(const void* bytes, std::size_t size, std::string encoding) {
  // Size zero is refused first, since malloc(0) may answer a non-null pointer.
  if (bytes == nullptr || size == 0) return nullptr;
  void* copy = std::malloc(size);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, bytes, size);
  return structWithPtr(copy, size, std::move(encoding));
}

Ref<NXStruct> NXStruct::initWithPtr(void* ptr, std::size_t size, std::string encoding) {
  // Frees the block held before; on a new object this is free(nullptr), which does nothing.
  std::free(ptr_);
  ptr_ = ptr;
  size_ = size;
  encoding_ = std::move(encoding);
  return std::static_pointer_cast<NXStruct>(shared_from_this());
}
