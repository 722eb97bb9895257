#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/NSObject.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHImageRequestOptions.h"
#include "platform/photos/PHVideoRequestOptions.h"

class AVPlayerItem;

using PHImageRequestID = std::int32_t;
inline constexpr PHImageRequestID PHInvalidImageRequestID = 0;

enum PHImageContentMode : long {
  PHImageContentModeAspectFit = 0,
  PHImageContentModeAspectFill = 1,
};

// Pictures of library assets. Images are decoded already shrunk to the target size (the
// decoder skips what it does not need), never larger than the picture, upright, within the
// "imageMaxPixels" cap; a video's picture is its first frame. An opportunistic request for
// more than 512 pixels first gets a degraded picture of at most 128 pixels, then the final
// one. Results arrive on the main queue; each request's handler runs until its final result
// unless the request is cancelled, after which it hears nothing more.
//
// An asset kept in the cloud: without network access the handler gets no image and
// PHImageResultIsInCloudKey; with it, the download reports progress 0.25, 0.5, 0.75 and 1 on a
// global queue, spread over the asset's download time on the run loop's clock, then the
// result comes (and the asset is local from then on). A failing download stops after 0.5 and
// the handler gets PHImageErrorKey.
//
// Videos: an AV asset is the file probed (a MediaAsset), or for a video recorded at a high
// frame rate an AVComposition of it; a player item plays the file. These results, and the
// progress of a video's download, arrive on a global queue, each request's once.
class PHImageManager : public NSObject {
  OBJC_CLASS(PHImageManager, NSObject);

  using ImageHandler = std::function<void(Ref<UIImage> image, nlohmann::ordered_json info)>;
  // data, type identifier, orientation (UIImageOrientation of the EXIF tag), info.
  using DataHandler = std::function<void(std::optional<ImageBytes> data, std::string uti,
                                         long orientation, nlohmann::ordered_json info)>;

  static Ref<PHImageManager> defaultManager();

  // targetSize in pixels; a non-positive side means the picture's own size. 0 for no asset.
  PHImageRequestID requestImageForAsset_targetSize_contentMode_options_resultHandler(
      const Ref<PHAsset>& asset, CGSize targetSize, long contentMode,
      const Ref<PHImageRequestOptions>& options, ImageHandler handler);
  // The stored bytes of a photo (a video has none: the handler gets no data).
  PHImageRequestID requestImageDataForAsset_options_resultHandler(
      const Ref<PHAsset>& asset, const Ref<PHImageRequestOptions>& options, DataHandler handler);
  void cancelImageRequest(PHImageRequestID requestID);

  // asset (MediaAsset or AVComposition, null on failure), audio mix (always null), info.
  using AVAssetHandler =
      std::function<void(Ref<NSObject> asset, Ref<NSObject> audioMix, nlohmann::ordered_json info)>;
  using PlayerItemHandler =
      std::function<void(Ref<AVPlayerItem> item, nlohmann::ordered_json info)>;
  // 0 for no asset; anything but a video gets no result and PHImageErrorKey.
  PHImageRequestID requestAVAssetForVideo_options_resultHandler(
      const Ref<PHAsset>& asset, const Ref<PHVideoRequestOptions>& options, AVAssetHandler handler);
  PHImageRequestID requestPlayerItemForVideo_options_resultHandler(
      const Ref<PHAsset>& asset, const Ref<PHVideoRequestOptions>& options,
      PlayerItemHandler handler);

  // Pixel size of a picture of width x height fitted to the target (never enlarged).
  static std::pair<long, long> fittedSize(long width, long height, CGSize target, long contentMode);

 private:
  struct Request {
    PHImageRequestID id;
    Ref<PHAsset> asset;
    Ref<PHImageRequestOptions> options;
    std::function<void(nlohmann::ordered_json info)> fail;
    std::function<void()> deliver;
  };
  PHImageRequestID start(Request request);
  // A video request: `result` makes the answer and `send` hands it over once, or the info
  // of a failure, on a global queue.
  template <class Result>
  PHImageRequestID startVideo(const Ref<PHAsset>& asset, const Ref<PHVideoRequestOptions>& options,
                              std::function<Ref<Result>(const Ref<PHAsset>&)> result,
                              std::function<void(Ref<Result>, nlohmann::ordered_json)> send);
  void fetchFromCloud(const std::shared_ptr<Request>& request, int step);
  bool isLive(PHImageRequestID id);
  void finish(PHImageRequestID id);

  std::atomic<PHImageRequestID> nextID_{1};
  std::mutex lock_;
  std::map<PHImageRequestID, bool> live_;
};
