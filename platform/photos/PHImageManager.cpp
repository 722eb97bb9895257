/*
 * Serves requests for pictures, image data and videos of library assets. Each request method packs
 * its work into a Request with a deliver and a fail closure; start() registers the id, then queues
 * delivery, refuses an asset still in the cloud, or plays out a download in timed steps first. The
 * ids in live_, guarded by lock_, decide whether an answer still reaches its handler: finishing or
 * cancelling removes the id, and later answers are dropped. Picture and data handlers run on the
 * main queue, video handlers on the global queue that did the work.
 */
#include "platform/photos/PHImageManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/ImageSource.h"
#include "platform/media/AVComposition.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/MediaAsset.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHVideoPoster.h"

OBJC_IMPLEMENT(PHImageManager) {}

namespace {
using Json = nlohmann::ordered_json;

// Above this many pixels on a side an opportunistic request first gets a quick picture.
constexpr double kDegradedThreshold = 512;
// The quick picture's box: a 4000x3000 photo becomes 128x96 when fitted and 171x128 when filling.
constexpr double kDegradedSide = 128;
// The bytes of one library photo are read whole; a larger file is refused.
constexpr std::uintmax_t kMaxDataBytes = 256ull << 20;
// A download reports progress 0.25, 0.5, 0.75 and 1; one marked to fail does so at the second
// step, at 0.5.
constexpr int kCloudSteps = 4;
constexpr int kCloudFailStep = 2;

dispatch_queue_t globalQueue() {
  return dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
}

Json errorInfo(long code, const std::string& description) {
  return {{"domain", "PHPhotosErrorDomain"}, {"code", code}, {"description", description}};
}

// UIImageOrientation of an EXIF orientation tag.
long orientationOfTag(int tag) {
  // Indexed by tag, so entry 0 is only padding. Tag 6 gives 3 (right), tag 8 gives 2 (left); a tag
  // outside 1 to 8 counts as upright.
  static const long kOrientations[] = {0, 0, 4, 1, 5, 6, 3, 7, 2};
  return tag >= 1 && tag <= 8 ? kOrientations[tag] : 0;
}

std::optional<ImageBytes> readFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // Tested before the buffer is allocated, so neither a failed size lookup nor a huge file leads
  // to an allocation.
  if (error || size > kMaxDataBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  ImageBytes bytes(static_cast<std::size_t>(size));
  // Fails when the file has become shorter since its size was taken; a half-filled buffer is never
  // returned.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::nullopt;
  }
  return bytes;
}

// A picture of the asset's photo fitted to the target; null when it cannot be decoded.
Ref<UIImage> pictureOf(const Ref<PHAsset>& asset, CGSize target, long contentMode) {
  if (asset->mediaType() == PHAssetMediaTypeVideo) {
    return PHVideoPoster::posterOfFile(asset->filePath(), target, contentMode);
  }
  if (asset->mediaType() != PHAssetMediaTypeImage) return nullptr;
  auto image = UIImage::imageWithContentsOfFile(asset->filePath());
  if (image == nullptr) return nullptr;
  const auto [width, height] =
      PHImageManager::fittedSize(image->pixelWidth(), image->pixelHeight(), target, contentMode);
  Ref<UIImage> fitted = width == image->pixelWidth() && height == image->pixelHeight()
                            ? image->imageByOrientingUp()
                            : image->imageByScalingToPixelSize(width, height);
  // Decoded here, off the main thread.
  if (fitted == nullptr || fitted->pixels() == nullptr) return nullptr;
  return fitted;
}

}  // namespace

Ref<PHImageManager> PHImageManager::defaultManager() {
  static const Ref<PHImageManager> manager = objc_new<PHImageManager>();
  return manager;
}

std::pair<long, long> PHImageManager::fittedSize(long width, long height, CGSize target,
                                                 long contentMode) {
  // An empty target means no limit, so the original size comes back; this also keeps zero out of
  // the divisions below.
  if (width <= 0 || height <= 0 || target.width <= 0 || target.height <= 0) {
    return {width, height};
  }
  const double sx = target.width / static_cast<double>(width);
  const double sy = target.height / static_cast<double>(height);
  // For 4000x3000 into 1000x1000 the ratios are 0.25 and 0.333: fitting takes the smaller and
  // gives 1000x750, filling takes the larger and gives 1333x1000.
  const double scale =
      contentMode == PHImageContentModeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
  // Pictures are only ever shrunk. Written as a negation so that a NaN scale also keeps the
  // original size.
  if (!(scale < 1)) return {width, height};
  // The floor of 1 keeps thin pictures alive: 4000x10 into 100x100 scales by 0.025, and the height
  // of 0.25 would round to 0.
  return {std::max(1L, std::lround(width * scale)), std::max(1L, std::lround(height * scale))};
}

bool PHImageManager::isLive(PHImageRequestID id) {
  std::lock_guard<std::mutex> guard(lock_);
  return live_.count(id) != 0;
}

void PHImageManager::finish(PHImageRequestID id) {
  std::lock_guard<std::mutex> guard(lock_);
  live_.erase(id);
}

// Only forgets the id. Work already under way goes on until its next isLive() check, and the
// handler hears nothing of the cancellation.
void PHImageManager::cancelImageRequest(PHImageRequestID requestID) {
  finish(requestID);
}

PHImageRequestID PHImageManager::start(Request request) {
  {
    // The id must be live before anything is queued, or a quick answer would find it missing and
    // be dropped. The scope releases the lock before the rest of the work.
    std::lock_guard<std::mutex> guard(lock_);
    live_[request.id] = true;
  }
  // Shared because the queued closures and each download step outlive this call; `request` is
  // moved from and must not be used after this.
  auto shared = std::make_shared<Request>(std::move(request));
  const PHAssetRecord& record = shared->asset->record();
  // A cloudMs of 0 still counts as in the cloud; only an empty one, or an earlier completed
  // download, makes the asset local.
  const bool inCloud =
      record.cloudMs && !PHPhotoLibrary::sharedPhotoLibrary()->isDownloaded(record.localIdentifier);
  if (!inCloud) {
    dispatch_async(globalQueue(), [shared] { shared->deliver(); });
  } else if (shared->options == nullptr || !shared->options->networkAccessAllowed) {
    // The handler gets no result and the in-cloud flag instead of an error, which tells it that
    // asking again with network access may help.
    dispatch_async(globalQueue(), [shared] { shared->fail({{PHImageResultIsInCloudKey, true}}); });
  } else {
    fetchFromCloud(shared, 1);
  }
  return shared->id;
}

void PHImageManager::fetchFromCloud(const std::shared_ptr<Request>& request, int step) {
  const PHAssetRecord& record = request->asset->record();
  // Each step waits a quarter of the whole time: 2000 ms gives four waits of 0.5 s.
  const double stepSeconds = static_cast<double>(record.cloudMs.value_or(0)) / 1000 / kCloudSteps;
  // A strong reference, so the manager survives until the timer fires.
  Ref<PHImageManager> manager = std::static_pointer_cast<PHImageManager>(self());
  dispatch_after(stepSeconds, globalQueue(), [manager, request, step] {
    // Cancelling ends the chain here: no further step is scheduled and the asset is not marked as
    // downloaded.
    if (!manager->isLive(request->id)) return;
    // Read again through `request`, which the closure keeps alive, instead of capturing the outer
    // reference.
    const PHAssetRecord& record = request->asset->record();
    const double progress = static_cast<double>(step) / kCloudSteps;
    bool stop = false;
    const bool failing = record.cloudFail && step == kCloudFailStep;
    Ref<NSError> error =
        failing ? NSError::errorWithDomain("PHPhotosErrorDomain", 3164, "The download failed.")
                : nullptr;
    // Called on the global queue, and before the outcome is settled, so that it sees the error of
    // a failing step and can still set `stop`.
    if (request->options->progressHandler) {
      request->options->progressHandler(progress, error, &stop,
                                        {{PHImageResultRequestIDKey, request->id}});
    }
    // A failure takes precedence over a stop. A stop on the last step still cancels, leaving the
    // asset in the cloud.
    if (failing) {
      request->fail({{PHImageErrorKey, errorInfo(3164, "The download failed.")}});
    } else if (stop) {
      request->fail({{PHImageCancelledKey, true}});
    } else if (step < kCloudSteps) {
      manager->fetchFromCloud(request, step + 1);
    } else {
      // Marked before delivery, so later requests for this asset skip the download.
      PHPhotoLibrary::sharedPhotoLibrary()->markDownloaded(record.localIdentifier);
      request->deliver();
    }
  });
}

PHImageRequestID PHImageManager::requestImageForAsset_targetSize_contentMode_options_resultHandler(
    const Ref<PHAsset>& asset, CGSize targetSize, long contentMode,
    const Ref<PHImageRequestOptions>& options, ImageHandler handler) {
  if (asset == nullptr) return PHInvalidImageRequestID;
  Ref<PHImageManager> manager = std::static_pointer_cast<PHImageManager>(self());
  const PHImageRequestID id = nextID_++;
  auto send = [manager, id, handler](Ref<UIImage> image, Json info, bool last) {
    info[PHImageResultRequestIDKey] = id;
    dispatch_async(dispatch_get_main_queue(), [manager, id, handler, image, info, last] {
      // Checked on the main queue just before the handler runs, so a cancel made there while the
      // answer was waiting still takes effect.
      if (!manager->isLive(id)) return;
      // A quick picture leaves the id live, otherwise the full one after it would be dropped.
      if (last) manager->finish(id);
      if (handler) handler(image, info);
    });
  };
  const long delivery =
      options != nullptr ? options->deliveryMode : PHImageRequestOptionsDeliveryModeOpportunistic;
  // The larger side must exceed the threshold: 512x512 gets one picture, 600x400 a quick one
  // first. Null options count as opportunistic.
  const bool degradedFirst = delivery == PHImageRequestOptionsDeliveryModeOpportunistic &&
                             std::max(targetSize.width, targetSize.height) > kDegradedThreshold;
  Request request;
  request.id = id;
  request.asset = asset;
  request.options = options != nullptr ? options : objc_new<PHImageRequestOptions>();
  request.fail = [send](Json info) { send(nullptr, std::move(info), true); };
  request.deliver = [send, asset, targetSize, contentMode, degradedFirst] {
    if (degradedFirst) {
      auto quick = pictureOf(asset, CGSize{kDegradedSide, kDegradedSide}, contentMode);
      // A failed quick picture is passed over silently; the full attempt below reports the error.
      if (quick != nullptr) send(quick, {{PHImageResultIsDegradedKey, true}}, false);
    }
    auto image = pictureOf(asset, targetSize, contentMode);
    Json info{{PHImageResultIsDegradedKey, false}};
    // The failure still goes out as the last answer, so the handler is told and the id is retired.
    if (image == nullptr) {
      info[PHImageErrorKey] = errorInfo(3302, "The picture could not be decoded.");
    }
    send(image, std::move(info), true);
  };
  return start(std::move(request));
}

PHImageRequestID PHImageManager::requestImageDataForAsset_options_resultHandler(
    const Ref<PHAsset>& asset, const Ref<PHImageRequestOptions>& options, DataHandler handler) {
  if (asset == nullptr) return PHInvalidImageRequestID;
  Ref<PHImageManager> manager = std::static_pointer_cast<PHImageManager>(self());
  const PHImageRequestID id = nextID_++;
  auto send = [manager, id, handler](std::optional<ImageBytes> data, std::string uti,
                                     long orientation, Json info) {
    info[PHImageResultRequestIDKey] = id;
    dispatch_async(dispatch_get_main_queue(), [=] {
      if (!manager->isLive(id)) return;
      manager->finish(id);
      if (handler) handler(data, uti, orientation, info);
    });
  };
  Request request;
  request.id = id;
  request.asset = asset;
  request.options = options != nullptr ? options : objc_new<PHImageRequestOptions>();
  request.fail = [send](Json info) { send(std::nullopt, "", 0, std::move(info)); };
  request.deliver = [send, asset] {
    std::optional<ImageBytes> data;
    // A video leaves `data` empty and so ends in the error answer below.
    if (asset->mediaType() == PHAssetMediaTypeImage) data = readFile(asset->filePath());
    // Opened for the orientation tag, and also as a test: bytes that were read but cannot be
    // opened as an image are refused.
    std::shared_ptr<const ImageSource> source = data ? ImageSource::open(*data) : nullptr;
    if (source == nullptr) {
      send(std::nullopt, "", 0, {{PHImageErrorKey, errorInfo(3302, "No image data.")}});
      return;
    }
    send(std::move(data), asset->record().uniformTypeIdentifier,
         orientationOfTag(source->exifOrientation()), Json::object());
  };
  return start(std::move(request));
}

namespace {

// Carries over the two settings the download path reads, so that videos can share start() with
// pictures.
Ref<PHImageRequestOptions> imageOptionsOf(const Ref<PHVideoRequestOptions>& options) {
  auto made = objc_new<PHImageRequestOptions>();
  if (options != nullptr) {
    made->networkAccessAllowed = options->networkAccessAllowed;
    made->progressHandler = options->progressHandler;
  }
  return made;
}

Ref<NSObject> avAssetOf(const Ref<PHAsset>& asset) {
  if (asset->mediaType() != PHAssetMediaTypeVideo) return nullptr;
  Ref<MediaAsset> media = MediaAsset::assetWithPath(asset->filePath());
  if (media == nullptr) return nullptr;
  // High frame rate videos are handed out as a composition around the media, so callers cannot
  // count on one class for the result.
  if ((asset->mediaSubtypes() & PHAssetMediaSubtypeVideoHighFrameRate) != 0) {
    return AVComposition::compositionWithAsset(media);
  }
  return media;
}

Ref<AVPlayerItem> playerItemOf(const Ref<PHAsset>& asset) {
  if (asset->mediaType() != PHAssetMediaTypeVideo) return nullptr;
  return AVPlayerItem::playerItemWithURL(asset->filePath());
}

}  // namespace

// The common course of both video requests: `result` turns the asset into the wanted object, with
// null meaning unreadable, and `send` passes it to the caller's handler.
template <class Result>
PHImageRequestID PHImageManager::startVideo(const Ref<PHAsset>& asset,
                                            const Ref<PHVideoRequestOptions>& options,
                                            std::function<Ref<Result>(const Ref<PHAsset>&)> result,
                                            std::function<void(Ref<Result>, Json)> send) {
  if (asset == nullptr) return PHInvalidImageRequestID;
  Ref<PHImageManager> manager = std::static_pointer_cast<PHImageManager>(self());
  const PHImageRequestID id = nextID_++;
  // Runs the handler directly on the current queue, with no hop to the main one. The id is retired
  // first, so it is no longer live while the handler runs.
  auto once = [manager, id, send](Ref<Result> value, Json info) {
    info[PHImageResultRequestIDKey] = id;
    if (!manager->isLive(id)) return;
    manager->finish(id);
    if (send) send(std::move(value), std::move(info));
  };
  Request request;
  request.id = id;
  request.asset = asset;
  request.options = imageOptionsOf(options);
  request.fail = [once](Json info) { once(nullptr, std::move(info)); };
  request.deliver = [once, asset, result] {
    Ref<Result> value = result(asset);
    if (value == nullptr) {
      once(nullptr, {{PHImageErrorKey, errorInfo(3302, "The video could not be read.")}});
      return;
    }
    once(std::move(value), Json::object());
  };
  return start(std::move(request));
}

PHImageRequestID PHImageManager::requestAVAssetForVideo_options_resultHandler(
    const Ref<PHAsset>& asset, const Ref<PHVideoRequestOptions>& options, AVAssetHandler handler) {
  return startVideo<NSObject>(asset, options, avAssetOf, [handler](Ref<NSObject> value, Json info) {
    // The middle argument is null for every answer, successful or not.
    if (handler) handler(std::move(value), nullptr, std::move(info));
  });
}

PHImageRequestID PHImageManager::requestPlayerItemForVideo_options_resultHandler(
    const Ref<PHAsset>& asset, const Ref<PHVideoRequestOptions>& options,
    PlayerItemHandler handler) {
  return startVideo<AVPlayerItem>(asset, options, playerItemOf,
                                  [handler](Ref<AVPlayerItem> value, Json info) {
                                    if (handler) handler(std::move(value), std::move(info));
                                  });
}
