#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NSError.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIImage.h"

// Where marker views get their icons: the host's image loader, once the native page registers
// one. Until then (and in a process without a page) markers show the map SDK's pin.
class ZVMarkerIconLoader {
 public:
  using Completion =
      std::function<void(const Ref<UIImage>& image, const Ref<NSError>& error, bool finished)>;
  // Stops a download; its completion is not called afterwards.
  using Cancel = std::function<void()>;

  virtual ~ZVMarkerIconLoader() = default;
  // The completion runs on the main thread.
  virtual Cancel downloadImageWithURL_imageFrame_completed(const std::string& url, CGRect frame,
                                                           Completion completion) = 0;

  static std::shared_ptr<ZVMarkerIconLoader> shared() { return shared_; }
  static void setShared(std::shared_ptr<ZVMarkerIconLoader> loader) { shared_ = std::move(loader); }

 private:
  static inline std::shared_ptr<ZVMarkerIconLoader> shared_;
};
