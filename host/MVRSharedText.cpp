#include "host/MVRSharedText.h"

#include "platform/foundation/HugePages.h"

void MVRSharedText::reserve(std::size_t size) {
  std::lock_guard guard(lock_);
  text_.reserve(size);
  HugePages::advise(text_.data(), text_.capacity());
}

void MVRSharedText::append(std::string_view text) {
  std::lock_guard guard(lock_);
  text_.append(text);
}

std::size_t MVRSharedText::size() const {
  std::lock_guard guard(lock_);
  return text_.size();
}
