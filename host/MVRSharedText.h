#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>

// A text that only grows, shared by the one writer that appends to it and the answers that
// each carry a prefix of it: a streamed answer repeats everything sent before, so its answers
// hold a length into this text instead of a copy each. A prefix never changes once written.
// Any thread: appends and reads exclude each other.
//
// A text of megabytes (a download's) lives in huge pages: written once and read for every
// answer, it would otherwise cost a page fault for every 4 KiB of it.
class MVRSharedText {
 public:
  MVRSharedText() = default;
  explicit MVRSharedText(std::string_view start) { append(start); }
  ~MVRSharedText();
  MVRSharedText(const MVRSharedText&) = delete;
  MVRSharedText& operator=(const MVRSharedText&) = delete;

  // Room for `size` bytes in all, so a text of known length is not moved while it grows.
  void reserve(std::size_t size);
  void append(std::string_view text);
  std::size_t size() const;
  // Calls `read` with the first `length` bytes (all of them when there are fewer), under the
  // lock; the view is valid for that call only.
  template <class Read>
  void read(std::size_t length, Read&& read) const {
    std::lock_guard guard(lock_);
    read(std::string_view(data_, size_).substr(0, length));
  }

 private:
  // Under the lock: room for `size` bytes in all, the text kept.
  void grow(std::size_t size);

  mutable std::mutex lock_;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool huge_ = false;  // data_ came from HugePages
};
