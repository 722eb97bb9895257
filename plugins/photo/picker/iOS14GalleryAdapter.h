#pragma once

#include <functional>

#include "platform/objc/NSObject.h"

// Hears the photo library's changes for the grid page. From system version 14 on,
// `adapatar` registers it as the library's observer and records the read-write
// authorization; earlier systems do nothing. The change block runs on the thread the library
// reports on (its own queue). Unregisters itself when released.
class iOS14GalleryAdapter : public NSObject {
  OBJC_CLASS(iOS14GalleryAdapter, NSObject);

  ~iOS14GalleryAdapter() override;
  void adapatar();
  void photoLibraryDidChange(const Ref<NSObject>& change);

  long status = 0;
  std::function<void(Ref<NSObject>)> changeBlock;

 private:
  bool registered_ = false;
};
