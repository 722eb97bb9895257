#include "host/H5QUIToast.h"

#include <cstdio>
#include <mutex>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5QUIToast) {
  builder.classMethod<&H5QUIToast::show_withVerticalAlignment>("show:withVerticalAlignment:");
}

namespace {
std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}
std::vector<H5QUIToast::Shown>& shown() {
  static auto* list = new std::vector<H5QUIToast::Shown>;
  return *list;
}
}  // namespace

void H5QUIToast::show_withVerticalAlignment(const std::string& text, long verticalAlignment) {
  std::fprintf(stderr, "toast: %s\n", text.c_str());
  std::lock_guard guard(lock());
  shown().push_back({text, verticalAlignment});
}

std::vector<H5QUIToast::Shown> H5QUIToast::shownForTesting() {
  std::lock_guard guard(lock());
  return shown();
}

void H5QUIToast::resetForTesting() {
  std::lock_guard guard(lock());
  shown().clear();
}
