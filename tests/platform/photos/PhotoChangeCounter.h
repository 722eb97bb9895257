#pragma once

#include <atomic>

#include "platform/objc/NSObject.h"

// A library change observer that counts what it hears.
class PhotoChangeCounter : public NSObject {
  OBJC_CLASS(PhotoChangeCounter, NSObject);
  void photoLibraryDidChange(const Ref<NSObject>& change);
  std::atomic<int> changes{0};
};
