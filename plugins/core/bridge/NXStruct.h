#pragma once

#include <cstddef>
#include <string>

#include "platform/objc/NSObject.h"

// Owns a structure value that crossed the script bridge: a block from `malloc`, its size,
// and, when known, the structure's type encoding, so it is copied back only into a
// parameter of the same shape.
class NXStruct final : public NSObject {
  OBJC_CLASS(NXStruct, NSObject);

  NXStruct() = default;
  ~NXStruct() override;

  // Takes ownership of `ptr` (from `malloc`); null when `ptr` is null.
  static Ref<NXStruct> structWithPtr(void* ptr, std::size_t size, std::string encoding = "");
  // A copy of `size` bytes at `bytes`; null when the copy cannot be made.
  static Ref<NXStruct> structWithBytes(const void* bytes, std::size_t size, std::string encoding);
  Ref<NXStruct> initWithPtr(void* ptr, std::size_t size, std::string encoding);

  void* ptr() const { return ptr_; }
  std::size_t size() const { return size_; }
  // Empty when the structure's encoding is not known.
  const std::string& encoding() const { return encoding_; }

 private:
  void* ptr_ = nullptr;
  std::size_t size_ = 0;
  std::string encoding_;
};
