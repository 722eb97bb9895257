#include "host/MVRSharedText.h"

#include <algorithm>
#include <cstring>

#include "platform/foundation/HugePages.h"

namespace {

void release(char* data, std::size_t capacity, bool huge) {
  if (huge) {
    HugePages::release(data, capacity);
  } else {
    delete[] data;
  }
}

}  // namespace

MVRSharedText::~MVRSharedText() {
  release(data_, capacity_, huge_);
}

void MVRSharedText::reserve(std::size_t size) {
  std::lock_guard guard(lock_);
  grow(size);
}

void MVRSharedText::append(std::string_view text) {
  std::lock_guard guard(lock_);
  grow(size_ + text.size());
  if (!text.empty()) std::memcpy(data_ + size_, text.data(), text.size());
  size_ += text.size();
}

std::size_t MVRSharedText::size() const {
  std::lock_guard guard(lock_);
  return size_;
}

// Room doubles, so a text of unknown length moves a logarithmic number of times; from a huge
// page's size on it moves into huge pages (ordinary memory if they cannot be mapped).
void MVRSharedText::grow(std::size_t size) {
  if (size <= capacity_) return;
  const std::size_t capacity = std::max(size, capacity_ * 2);
  char* data = nullptr;
  bool huge = capacity >= HugePages::kPageSize;
  if (huge) data = static_cast<char*>(HugePages::allocate(capacity));
  if (data == nullptr) {
    huge = false;
    data = new char[capacity];
  }
  if (size_ > 0) std::memcpy(data, data_, size_);
  release(data_, capacity_, huge_);
  data_ = data;
  capacity_ = capacity;
  huge_ = huge;
}
