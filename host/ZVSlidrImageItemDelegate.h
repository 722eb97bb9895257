#pragma once

#include <string>

// Hears a long press on an image slider's image (main thread): the image's index in the
// slider, its address as given and the local file it was shown from (the downloaded copy for
// a remote image; empty when none was made).
class ZVSlidrImageItemDelegate {
 public:
  virtual ~ZVSlidrImageItemDelegate() = default;
  virtual void longPressForIndex_url_path(long index, const std::string& url,
                                          const std::string& path) = 0;
};
