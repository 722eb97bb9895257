#pragma once

#include <cstdint>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/objc/NSObject.h"

class H5CoreImageDownload;

// The host's image loader: fetches an http or https image through the network layer, bounded
// by the settings "imageDownloadMaxBytes" (bytes, default 52428800) and
// "imageDownloadTimeout" (seconds, default 60), and saves it atomically at the save path when
// one is given. The caller checks that it may write there. Main thread only.
class H5CoreImageLoader : public NSObject {
  OBJC_CLASS(H5CoreImageLoader, NSObject);
  using Json = nlohmann::ordered_json;

  static constexpr double kDefaultMaxBytes = 52'428'800;
  static constexpr double kDefaultTimeout = 60;

  // `delegate` (held weakly, a H5CoreImageLoaderDelegate) hears exactly once, on a later turn
  // of the main run loop, unless it is gone by then.
  void loadImage_savePath_delegate_withUserInfo(const std::string& url, const std::string& savePath,
                                                const Ref<NSObject>& delegate,
                                                const Json& userInfo);

  // Bounds of one load; the timeout and size stay within the settings' bounds too.
  struct Limits {
    double connectTimeout;  // seconds; 0 for libcurl's own
    double timeout;         // seconds for the whole exchange
    std::uint64_t maxBytes;
  };
  void loadImage_savePath_delegate_withUserInfo_limits(const std::string& url,
                                                       const std::string& savePath,
                                                       const Ref<NSObject>& delegate,
                                                       const Json& userInfo, Limits limits);

  // Stops the loads told to this delegate; it hears nothing more of them.
  void cancelLoadsForDelegate(const Ref<NSObject>& delegate);
  // The setting "imageDownloadMaxBytes", else the default.
  static std::uint64_t maxImageBytes();

  // Called by a download when it has told its delegate.
  void downloadEnded(const Ref<H5CoreImageDownload>& download);

 private:
  std::set<Ref<H5CoreImageDownload>> running_;
};
