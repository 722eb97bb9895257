#pragma once

#include <cstdint>
#include <string>

#include "host/MVRAppContext.h"
#include "host/image/H5CoreImageLoaderDelegate.h"
#include "platform/uikit/UIImageView.h"

// Loads a poster into an image view: an http(s) address through the host's image loader (10 s
// to connect, 30 s in all, 10 MB at most: a poster is small and must not hold the loader), or
// a local file that lies inside the application's roots; any other address, a load error or
// an answer that is no image leaves the view as it was. The image view is held weakly.
class H5VideoPosterLoader : public NSObject, public H5CoreImageLoaderDelegate {
  OBJC_CLASS(H5VideoPosterLoader, NSObject);

  static constexpr double kConnectSeconds = 10;
  static constexpr double kLoadSeconds = 30;
  static constexpr std::uint64_t kMaxBytes = 10 * 1024 * 1024;

  static Ref<H5VideoPosterLoader> h5Video_setImageUrl(const Ref<UIImageView>& view,
                                                      const std::string& url,
                                                      const Ref<MVRAppContext>& context);

  void imageLoaded_imagePath_type_userInfo(const ImageBytes& image, const std::string& imagePath,
                                           long type, const Json& userInfo) override;
  void imageloadError_userInfo(const std::string&, const Json&) override {}

 private:
  WeakRef<UIImageView> view_;
};
