/*
 * Stands between the picker and the photo library: it lists albums, turns fetched assets into
 * models, asks for pictures and data, saves new assets and exports videos to files. Listing runs
 * from a fetch result through the delegate and the type and size filters to models. Picture
 * requests take their pixel size from screen measures kept under a lock, which setColumnNumber and
 * setPhotoWidth change. A video export goes from the library request, through a rendering step for
 * compositions, to a compressed or plain copy. Saves and progress reports answer on the main
 * queue.
 */
#include "plugins/photo/picker/ZVTZImageManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/KJPathUtil.h"
#include "host/ZVLocalizable.h"
#include "host/media/ZVVideoInfoModel.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/media/AVAssetExportSession.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHVideoRequestOptions.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"

OBJC_IMPLEMENT(ZVTZImageManager) {}

namespace {
using Json = nlohmann::ordered_json;

constexpr double kWideScreen = 700;
constexpr double kAlbumCoverWidth = 80;
constexpr double kCloudImageScale = 0.1;

// The length is compared first because the subtraction is unsigned: with a text shorter than the
// suffix it would wrap around and compare would throw.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A missing key or a value of another type counts as false. Without the type test, get<bool> would
// throw on a number or a text.
bool isTrue(const Json& info, const char* key) {
  auto found = info.find(key);
  return found != info.end() && found->is_boolean() && found->get<bool>();
}

// The block is queued even when the caller is already on the main thread, so it runs after the
// current work there and not inside this call.
void onMain(std::function<void()> block) {
  dispatch_async(dispatch_get_main_queue(), std::move(block));
}

// Progress reports move to the main queue; the stop flag the caller may set is not carried
// back, as the device does not carry it either once the report has moved.
PHImageRequestOptions::ProgressHandler mainQueueProgress(
    ZVTZImageManager::ProgressHandler progress) {
  // Without a handler the request gets none either, which spares a queued block for each report.
  if (!progress) return nullptr;
  return [progress](double value, Ref<NSError> error, bool*, Json info) {
    onMain([progress, value, error, info] {
      // The handler still expects a pointer it can write to, so it gets a local flag that ends
      // with this block.
      bool stop = false;
      progress(value, error, &stop, info);
    });
  };
}

}  // namespace

// The static local is built once, on the first call, and the language makes that first call wait
// for others that race with it.
Ref<ZVTZImageManager> ZVTZImageManager::manager() {
  static const Ref<ZVTZImageManager> shared = objc_new<ZVTZImageManager>();
  return shared;
}

// The screen is measured here so that width and scale are set before the first picture request,
// even if setColumnNumber has not been called.
Ref<NSObject> ZVTZImageManager::init() {
  NSObject::init();
  measureScreen();
  return self();
}

// ---- screen measures ----

void ZVTZImageManager::measureScreen() {
  // The screen is read before the lock is taken, so the lock covers just the two writes.
  const double width = UIScreen::mainScreen()->bounds().size.width;
  std::lock_guard<std::mutex> guard(measuresLock_);
  screenWidth_ = width;
  // A width over 700 points gets the smaller factor, which keeps requested pictures from growing
  // too large: 375 gives 2, 768 gives 1.5.
  screenScale_ = width > kWideScreen ? 1.5 : 2;
}

// Half of the given width replaces the measured screen width, so a photo width of 828 makes later
// size decisions work with 414. The next setColumnNumber measures the screen again and drops this
// value, so call this one after it if the value is to last.
void ZVTZImageManager::setPhotoWidth(double width) {
  photoWidth_ = width;
  std::lock_guard<std::mutex> guard(measuresLock_);
  screenWidth_ = width / 2;
}

void ZVTZImageManager::setColumnNumber(long columnNumber) {
  // This must come before the guard below: measureScreen takes the same mutex, which is not
  // recursive, and would deadlock inside it.
  measureScreen();
  columnNumber_ = columnNumber;
  std::lock_guard<std::mutex> guard(measuresLock_);
  // Zero or fewer columns keep the previous thumbnail size, which also avoids a division by zero.
  if (columnNumber <= 0) return;
  // The side is in pixels: the margins come off the width, the rest is shared among the columns,
  // and each share loses its gap. A 375 point screen with 4 columns gives (375 - 12) / 4 - 4 =
  // 86.75 points, and at scale 2 a side of 173.5.
  const double side =
      screenScale_ * ((screenWidth_ - 8 - 4) / static_cast<double>(columnNumber) - 4);
  gridThumbnailSize_ = CGSize{side, side};
}

double ZVTZImageManager::screenWidth() const {
  std::lock_guard<std::mutex> guard(measuresLock_);
  return screenWidth_;
}

double ZVTZImageManager::screenScale() const {
  std::lock_guard<std::mutex> guard(measuresLock_);
  return screenScale_;
}

CGSize ZVTZImageManager::assetGridThumbnailSize() const {
  std::lock_guard<std::mutex> guard(measuresLock_);
  return gridThumbnailSize_;
}

// ---- authorization ----

long ZVTZImageManager::authorizationStatus() {
  return PHPhotoLibrary::authorizationStatus();
}

// The answer is the status as it was before any prompt. An undetermined status starts the request
// in the background and still returns false, so the caller has to ask again once the user has
// decided.
bool ZVTZImageManager::authorizationStatusAuthorized() {
  const long status = authorizationStatus();
  if (status == PHAuthorizationStatusNotDetermined) requestAuthorizationWithCompletion(nullptr);
  return status == PHAuthorizationStatusAuthorized;
}

// The request starts on a global queue so the caller is not held up, and the completion comes back
// on the main queue. It carries no status: it runs after a refusal too, and the caller reads
// authorizationStatus for the outcome.
void ZVTZImageManager::requestAuthorizationWithCompletion(std::function<void()> completion) {
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [completion = std::move(completion)] {
                   PHPhotoLibrary::requestAuthorization([completion](long) {
                     if (completion) onMain(completion);
                   });
                 });
}

// ---- albums and models ----

Ref<PHFetchOptions> ZVTZImageManager::fetchOptions(bool allowPickingVideo, bool allowPickingImage,
                                                   bool ascending) {
  // With both kinds allowed no predicate is set, so audio assets can be in the result as well.
  // With neither allowed the second predicate replaces the first and videos are fetched, which
  // assetModelWithAsset then turns away.
  auto options = objc_new<PHFetchOptions>();
  if (!allowPickingVideo) {
    options->predicate =
        NSPredicate::predicateWithFormat("mediaType == %ld", PHAssetMediaTypeImage);
  }
  if (!allowPickingImage) {
    options->predicate =
        NSPredicate::predicateWithFormat("mediaType == %ld", PHAssetMediaTypeVideo);
  }
  // Only the descending order is asked for by name, newest creation date first. Ascending leaves
  // the library's default order, and getPostImageWithAlbumModel depends on this same flag to know
  // at which end the cover lies.
  if (!ascending) {
    options->sortDescriptors = {
        NSSortDescriptor::sortDescriptorWithKey_ascending("creationDate", false)};
  }
  return options;
}

// The test uses the subtype and not the title, which is localized. Anything that is not an asset
// collection, null included, is answered with false.
bool ZVTZImageManager::isCameraRollAlbum(const Ref<NSObject>& collection) const {
  auto album = std::dynamic_pointer_cast<PHAssetCollection>(collection);
  return album != nullptr &&
         album->assetCollectionSubtype() == PHAssetCollectionSubtypeSmartAlbumUserLibrary;
}

// Walks the smart albums and stops at the first camera roll whose estimated count is not 0. The
// completion runs before this method returns, at most once, and not at all when no such album is
// found, so a caller must not wait for it.
void ZVTZImageManager::getCameraRollAlbum_allowPickingImage_needFetchAssets_completion(
    bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
    const AlbumCompletion& completion) {
  auto options =
      fetchOptions(allowPickingVideo, allowPickingImage, sortAscendingByModificationDate);
  auto smartAlbums = PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
      PHAssetCollectionTypeSmartAlbum, PHAssetCollectionSubtypeAny, nullptr);
  for (unsigned long i = 0; i < smartAlbums->count(); ++i) {
    auto collection = std::dynamic_pointer_cast<PHAssetCollection>(smartAlbums->objectAtIndex(i));
    if (collection == nullptr || collection->estimatedAssetCount() == 0) continue;
    if (!isCameraRollAlbum(collection)) continue;
    auto assets = PHAsset::fetchAssetsInAssetCollection_options(collection, options);
    auto model = modelWithResult_name_isCameraRoll_needFetchAssets(
        assets, collection->localizedTitle(), true, needFetchAssets);
    if (completion) completion(model);
    return;
  }
}

void ZVTZImageManager::getAllAlbums_allowPickingImage_needFetchAssets_completion(
    bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
    const AlbumsCompletion& completion) {
  auto options =
      fetchOptions(allowPickingVideo, allowPickingImage, sortAscendingByModificationDate);
  // The order of these fetches is the order of the albums in the answer, apart from the camera
  // roll, which is moved to the front.
  const Ref<PHFetchResult> fetches[] = {
      PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
          PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAlbumMyPhotoStream, nullptr),
      PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
          PHAssetCollectionTypeSmartAlbum, PHAssetCollectionSubtypeAny, nullptr),
      PHAssetCollection::fetchTopLevelUserCollectionsWithOptions(nullptr),
      PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
          PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAlbumSyncedAlbum, nullptr),
      PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
          PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAlbumCloudShared, nullptr),
  };
  std::vector<Ref<ZVTZAlbumModel>> albums;
  for (const auto& fetch : fetches) {
    for (unsigned long i = 0; i < fetch->count(); ++i) {
      auto collection = std::dynamic_pointer_cast<PHAssetCollection>(fetch->objectAtIndex(i));
      // The cast also drops entries that are not asset collections, such as folders among the
      // user's top-level collections.
      if (collection == nullptr || collection->estimatedAssetCount() == 0) continue;
      auto assets = PHAsset::fetchAssetsInAssetCollection_options(collection, options);
      // The estimate above knows nothing of the fetch options. An album of ten photos passes it,
      // yet comes out empty here when only videos may be picked.
      if (assets->count() == 0) continue;
      // The delegate is asked before the hidden and deleted albums are dropped, so it can be
      // called for those too, but accepting them does not bring them into the list.
      if (!delegateAcceptsAlbum(collection->localizedTitle(), assets)) continue;
      const long subtype = collection->assetCollectionSubtype();
      if (subtype == PHAssetCollectionSubtypeSmartAlbumAllHidden ||
          subtype == PHAssetCollectionSubtypeSmartAlbumRecentlyDeleted) {
        continue;
      }
      const bool cameraRoll = isCameraRollAlbum(collection);
      auto model = modelWithResult_name_isCameraRoll_needFetchAssets(
          assets, collection->localizedTitle(), cameraRoll, needFetchAssets);
      if (cameraRoll) {
        // Inserting at the front puts the camera roll first wherever its fetch stands, while the
        // other albums keep their relative order.
        albums.insert(albums.begin(), model);
      } else {
        albums.push_back(model);
      }
    }
  }
  // The completion runs before the method returns and gets an empty list when no album passes.
  if (completion) completion(std::move(albums));
}

void ZVTZImageManager::getAssetsFromFetchResult_completion(const Ref<NSObject>& result,
                                                           const ModelsCompletion& completion) {
  // Callers without flags of their own get those of the shared configuration, read at the time of
  // the call.
  auto config = ZVTZImagePickerConfig::sharedInstance();
  getAssetsFromFetchResult_allowPickingVideo_allowPickingImage_completion(
      result, config->allowPickingVideo, config->allowPickingImage, completion);
}

void ZVTZImageManager::getAssetsFromFetchResult_allowPickingVideo_allowPickingImage_completion(
    const Ref<NSObject>& result, bool allowPickingVideo, bool allowPickingImage,
    const ModelsCompletion& completion) {
  auto fetch = std::dynamic_pointer_cast<PHFetchResult>(result);
  // An object that is not a fetch result ends the call without the completion, unlike an empty
  // fetch result, which completes with an empty list.
  if (fetch == nullptr) return;
  std::vector<Ref<ZVTZAssetModel>> models;
  // The block captures the local list by reference, so it relies on the enumeration being finished
  // before the list is handed on below.
  fetch->enumerateObjectsUsingBlock([&](const Ref<NSObject>& object, unsigned long, bool*) {
    auto model = assetModelWithAsset_allowPickingVideo_allowPickingImage(
        std::dynamic_pointer_cast<PHAsset>(object), allowPickingVideo, allowPickingImage);
    if (model != nullptr) models.push_back(model);
  });
  if (completion) completion(std::move(models));
}

bool ZVTZImageManager::delegateAcceptsAlbum(const std::string& title,
                                            const Ref<PHFetchResult>& result) const {
  // The delegate is held weakly, so it is locked into a strong reference for the length of the
  // call. With no delegate, or one that does not implement the optional method, every album is
  // accepted.
  Ref<NSObject> delegate = pickerDelegate.lock();
  SEL selector = sel_registerName("isAlbumCanSelect:result:");
  if (delegate == nullptr || !delegate->respondsToSelector(selector)) return true;
  return objc_msgSend<bool>(delegate, selector, title, result);
}

// Follows the same rule as the album question: only a delegate that implements the selector can
// turn an asset away.
bool ZVTZImageManager::delegateAcceptsAsset(const Ref<PHAsset>& asset) const {
  Ref<NSObject> delegate = pickerDelegate.lock();
  SEL selector = sel_registerName("isAssetCanSelect:");
  if (delegate == nullptr || !delegate->respondsToSelector(selector)) return true;
  return objc_msgSend<bool>(delegate, selector, asset);
}

Ref<ZVTZAssetModel> ZVTZImageManager::assetModelWithAsset_allowPickingVideo_allowPickingImage(
    const Ref<PHAsset>& asset, bool allowPickingVideo, bool allowPickingImage) {
  // The delegate has its say before the type and size tests, so it also sees assets that the flags
  // would drop afterwards.
  if (asset == nullptr || !delegateAcceptsAsset(asset)) return nullptr;
  const unsigned long type = getAssetType(asset);
  if (type == ZVTZAssetModelMediaTypeVideo && !allowPickingVideo) return nullptr;
  // The image flag covers stills and GIFs, and the test above covers videos. Audio matches neither
  // and goes through whatever the flags say.
  if ((type == ZVTZAssetModelMediaTypePhoto || type == ZVTZAssetModelMediaTypePhotoGif) &&
      !allowPickingImage) {
    return nullptr;
  }
  // Assets below the minimum size are left out only in this mode. Otherwise they stay in the list,
  // and the caller has to test them with isPhotoSelectableWithAsset.
  if (hideWhenCanNotSelect && !isPhotoSelectableWithAsset(asset)) return nullptr;
  long seconds = 0;
  if (type == ZVTZAssetModelMediaTypeVideo) {
    // "%0.0f": to the nearest whole second.
    char text[32];
    // The cap at 1e15 keeps the text to 16 digits at the most, well inside the buffer. A duration
    // of 59.6 becomes 60 and is shown as "1:00".
    std::snprintf(text, sizeof text, "%0.0f", std::min(asset->duration(), 1e15));
    seconds = std::strtol(text, nullptr, 10);
  }
  // Kinds other than video keep 0 seconds, so their models carry the text "0:00".
  return ZVTZAssetModel::modelWithAsset_type_timeLength(asset, type,
                                                        getNewTimeFromDurationSecond(seconds));
}

Ref<ZVTZAlbumModel> ZVTZImageManager::modelWithResult_name_isCameraRoll_needFetchAssets(
    const Ref<PHFetchResult>& result, const std::string& name, bool isCameraRoll,
    bool needFetchAssets) {
  auto model = objc_new<ZVTZAlbumModel>();
  model->setResult_needFetchAssets(result, needFetchAssets);
  model->setName(name);
  model->isCameraRoll = isCameraRoll;
  // This counts the whole fetch result, before the delegate and the size filter have looked at
  // single assets, so it can be higher than the number of models made from it.
  model->count = result != nullptr ? static_cast<long>(result->count()) : 0;
  return model;
}

// ---- facts and texts ----

unsigned long ZVTZImageManager::getAssetType(const Ref<PHAsset>& asset) const {
  if (asset == nullptr) return ZVTZAssetModelMediaTypePhoto;
  switch (asset->mediaType()) {
    case PHAssetMediaTypeVideo:
      return ZVTZAssetModelMediaTypeVideo;
    case PHAssetMediaTypeAudio:
      return ZVTZAssetModelMediaTypeAudio;
    case PHAssetMediaTypeImage:
      // Only the name decides, and the comparison is case sensitive: "IMG_1.GIF" is a GIF and
      // "IMG_1.gif" is a photo. getOriginalPhotoDataWithAsset uses the same test, so the two
      // should be changed together.
      return endsWith(asset->valueForKey("filename"), "GIF") ? ZVTZAssetModelMediaTypePhotoGif
                                                             : ZVTZAssetModelMediaTypePhoto;
    default:
      return ZVTZAssetModelMediaTypePhoto;
  }
}

// Minutes are not folded into hours: 9 gives "0:09", 59 gives "0:59", 125 gives "2:05" and 3725
// gives "62:05".
std::string ZVTZImageManager::getNewTimeFromDurationSecond(long seconds) {
  char text[48];
  if (seconds <= 9) {
    std::snprintf(text, sizeof text, "0:0%ld", seconds);
  } else if (seconds <= 59) {
    std::snprintf(text, sizeof text, "0:%ld", seconds);
  } else {
    const long minutes = seconds / 60;
    const long rest = seconds % 60;
    std::snprintf(text, sizeof text, rest <= 9 ? "%ld:0%ld" : "%ld:%ld", minutes, rest);
  }
  return text;
}

std::string ZVTZImageManager::getAssetIdentifier(const Ref<PHAsset>& asset) const {
  return asset != nullptr ? asset->localIdentifier() : "";
}

// Assets are matched with isEqual and not by address, so two objects for the same library entry
// can match. Null entries are skipped.
bool ZVTZImageManager::isAssetsArray_containAsset(const std::vector<Ref<PHAsset>>& assets,
                                                  const Ref<PHAsset>& asset) const {
  for (const auto& candidate : assets) {
    if (candidate != nullptr && candidate->isEqual(asset)) return true;
  }
  return false;
}

CGSize ZVTZImageManager::photoSizeWithAsset(const Ref<PHAsset>& asset) const {
  // A null asset measures 0 by 0, so isPhotoSelectableWithAsset refuses it as soon as either
  // minimum is above zero.
  if (asset == nullptr) return {};
  return CGSize{static_cast<double>(asset->pixelWidth()),
                static_cast<double>(asset->pixelHeight())};
}

bool ZVTZImageManager::isPhotoSelectableWithAsset(const Ref<PHAsset>& asset) const {
  const CGSize size = photoSizeWithAsset(asset);
  // Both sides have to reach their minimum, and a side exactly at the minimum is accepted.
  return !(size.width < minPhotoWidthSelectable || size.height < minPhotoHeightSelectable);
}

std::string ZVTZImageManager::getBytesFromDataLength(long long length) {
  char text[48];
  // 104858 is a tenth of 1048576, rounded up, so megabytes begin where the text can read "0.1M".
  // One byte less gives "102K", 1023 gives "1023B", and 3000000 gives 2929 / 1024, shown as
  // "2.9M".
  if (length >= 104858) {
    std::snprintf(text, sizeof text, "%0.1fM", static_cast<double>(length / 1024) / 1024.0);
  } else if (length >= 1024) {
    std::snprintf(text, sizeof text, "%0.0fK", static_cast<double>(length) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%lldB", length);
  }
  return text;
}

void ZVTZImageManager::getPhotosBytesWithArray_completion(
    const std::vector<Ref<ZVTZAssetModel>>& models, std::function<void(std::string)> completion) {
  // Without this answer an empty list would start no request, and the completion would not be
  // called.
  if (models.empty()) {
    if (completion) completion("0B");
    return;
  }
  // Answers come from several requests; the counters are shared by all of them.
  struct Counters {
    std::atomic<long long> bytes{0};
    std::atomic<std::size_t> answered{0};
  };
  auto counters = std::make_shared<Counters>();
  const std::size_t total = models.size();
  for (const auto& model : models) {
    if (model == nullptr || model->asset == nullptr) continue;
    auto options = objc_new<PHImageRequestOptions>();
    options->resizeMode = PHImageRequestOptionsResizeModeFast;
    options->networkAccessAllowed = true;
    const bool video = model->type == ZVTZAssetModelMediaTypeVideo;
    PHImageManager::defaultManager()->requestImageDataForAsset_options_resultHandler(
        model->asset, options,
        [counters, total, video, completion](std::optional<ImageBytes> data, std::string, long,
                                             Json) {
          // A video answers with the fixed text instead of a size and takes no part in the sum.
          if (video) {
            if (completion) completion("video");
            return;
          }
          // An answer without data adds nothing to the sum but still counts as an answer, so a
          // photo that cannot be read does not hold back the total.
          const long long length = data ? static_cast<long long>(data->size()) : 0;
          const long long sum = counters->bytes += length;
          if (++counters->answered == total && completion) {
            completion(getBytesFromDataLength(sum));
          }
        });
  }
}

// ---- pictures ----

CGSize ZVTZImageManager::displayTargetSize(const Ref<PHAsset>& asset, double width) const {
  const double screen = screenWidth();
  // Only a width below both limits is a thumbnail and gets the grid size from the last
  // setColumnNumber. The default width of getPhotoWithAsset_completion is the smaller of the two
  // limits, so it is below at most one of them and takes the computed size.
  if (width < screen && width < photoPreviewMaxWidth) return assetGridThumbnailSize();
  // An asset of unknown height is treated as square, which avoids dividing by zero.
  const double aspect = asset->pixelHeight() > 0
                            ? static_cast<double>(asset->pixelWidth()) / asset->pixelHeight()
                            : 1;
  // At 375 points and scale 2 this is 1125 pixels, so a 4000 by 3000 photo is asked for at 1125 by
  // 843.75.
  double pixelWidth = width * screenScale() * 1.5;
  // A wide panorama would otherwise come out very low: at aspect 2 the width doubles to 2250 and
  // the height is 1125. A very tall picture has its width halved, so at aspect 0.1 it is 562.5 by
  // 5625 instead of 1125 by 11250.
  if (aspect > 1.8) pixelWidth *= aspect;
  if (aspect < 0.2) pixelWidth *= 0.5;
  // An asset with a width of 0 has aspect 0, and the guard then gives a square target instead of
  // dividing by it.
  const double pixelHeight = aspect > 0 ? pixelWidth / aspect : pixelWidth;
  return CGSize{pixelWidth, pixelHeight};
}

PHImageRequestID ZVTZImageManager::getPhotoWithAsset_completion(const Ref<PHAsset>& asset,
                                                                PhotoCompletion completion) {
  return getPhotoWithAsset_completion_progressHandler_networkAccessAllowed(
      asset, std::move(completion), nullptr, true);
}

PHImageRequestID ZVTZImageManager::getPhotoWithAsset_photoWidth_completion(
    const Ref<PHAsset>& asset, double photoWidth, PhotoCompletion completion) {
  return getPhotoWithAsset_photoWidth_completion_progressHandler_networkAccessAllowed(
      asset, photoWidth, std::move(completion), nullptr, true);
}

PHImageRequestID
ZVTZImageManager::getPhotoWithAsset_completion_progressHandler_networkAccessAllowed(
    const Ref<PHAsset>& asset, PhotoCompletion completion, ProgressHandler progress,
    bool networkAccessAllowed) {
  // The width is capped so that a large screen does not ask for more than the preview limit.
  const double width = std::min(screenWidth(), photoPreviewMaxWidth);
  return getPhotoWithAsset_photoWidth_completion_progressHandler_networkAccessAllowed(
      asset, width, std::move(completion), std::move(progress), networkAccessAllowed);
}

PHImageRequestID
ZVTZImageManager::getPhotoWithAsset_photoWidth_completion_progressHandler_networkAccessAllowed(
    const Ref<PHAsset>& asset, double photoWidth, PhotoCompletion completion,
    ProgressHandler progress, bool networkAccessAllowed) {
  // No request is made and the completion does not run, so the returned id is the caller's only
  // sign of this case.
  if (asset == nullptr) return PHInvalidImageRequestID;
  const CGSize target = displayTargetSize(asset, photoWidth);
  auto options = objc_new<PHImageRequestOptions>();
  options->resizeMode = PHImageRequestOptionsResizeModeFast;
  // The result handlers hold the manager strongly, as they call its scaling and orientation
  // methods after this method has returned.
  Ref<ZVTZImageManager> self_ = std::static_pointer_cast<ZVTZImageManager>(self());
  // The last picture delivered for this request, the fallback of a cloud download.
  auto remembered = std::make_shared<Ref<UIImage>>();
  // The returned id belongs to this first request. The download started inside its handler has an
  // id of its own that is not passed on, so cancelling with the returned id does not reach it.
  return PHImageManager::defaultManager()
      ->requestImageForAsset_targetSize_contentMode_options_resultHandler(
          asset, target, PHImageContentModeAspectFill, options,
          [self_, asset, target, completion, progress, networkAccessAllowed, remembered](
              Ref<UIImage> image, Json info) {
            if (image != nullptr) *remembered = image;
            // The completion can run more than once: first with a degraded picture, flagged by its
            // last argument, and later with the better one. Cancelled and failed answers are not
            // reported here.
            if (!isTrue(info, PHImageCancelledKey) && !info.contains(PHImageErrorKey) &&
                image != nullptr) {
              if (completion) {
                completion(self_->fixOrientation(image), info,
                           isTrue(info, PHImageResultIsDegradedKey));
              }
            }
            // The download starts only when the answer brought no picture, its info mentions the
            // cloud, and the caller allowed the network. The key's presence is what counts here,
            // not its value.
            if (!info.contains(PHImageResultIsInCloudKey) || image != nullptr ||
                !networkAccessAllowed) {
              return;
            }
            auto dataOptions = objc_new<PHImageRequestOptions>();
            dataOptions->networkAccessAllowed = true;
            dataOptions->resizeMode = PHImageRequestOptionsResizeModeFast;
            dataOptions->progressHandler = mainQueueProgress(progress);
            PHImageManager::defaultManager()->requestImageDataForAsset_options_resultHandler(
                asset, dataOptions,
                [self_, target, completion, remembered](std::optional<ImageBytes> data, std::string,
                                                        long, Json dataInfo) {
                  Ref<UIImage> downloaded =
                      data ? UIImage::imageWithData(std::move(*data)) : nullptr;
                  VipsImageRef pixels = downloaded != nullptr ? downloaded->pixels() : nullptr;
                  Ref<UIImage> result =
                      pixels != nullptr
                          ? self_->scaleImage_toSize(
                                UIImage::imageWithPixels(pixels, kCloudImageScale), target)
                          : nullptr;
                  // If the download gave nothing that can be decoded, the last picture seen for
                  // this request is used. That may be null as well, so the completion has to
                  // accept a null picture on this path.
                  if (result == nullptr) result = *remembered;
                  if (completion) completion(self_->fixOrientation(result), dataInfo, false);
                });
          });
}

PHImageRequestID ZVTZImageManager::getPostImageWithAlbumModel_completion(
    const Ref<ZVTZAlbumModel>& model, std::function<void(Ref<UIImage>)> completion) {
  if (model == nullptr || model->result == nullptr) return PHInvalidImageRequestID;
  // The cover is the newest asset: the last one in ascending order, the first one in descending
  // order. A null asset ends in the invalid id from the photo request.
  auto asset = std::dynamic_pointer_cast<PHAsset>(
      sortAscendingByModificationDate ? model->result->lastObject() : model->result->firstObject());
  // The width of 80 points is normally below the screen width and the preview limit, so the cover
  // is asked for at the grid's thumbnail size. The completion can run twice, as the degraded flag
  // is dropped here.
  return getPhotoWithAsset_photoWidth_completion(asset, kAlbumCoverWidth,
                                                 [completion](Ref<UIImage> image, Json, bool) {
                                                   if (completion) completion(image);
                                                 });
}

PHImageRequestID ZVTZImageManager::requestImageDataForAsset_completion_progressHandler(
    const Ref<PHAsset>& asset, DataCompletion completion, ProgressHandler progress) {
  auto options = objc_new<PHImageRequestOptions>();
  options->networkAccessAllowed = true;
  options->resizeMode = PHImageRequestOptionsResizeModeFast;
  options->progressHandler = mainQueueProgress(std::move(progress));
  return PHImageManager::defaultManager()->requestImageDataForAsset_options_resultHandler(
      asset, options,
      [completion](std::optional<ImageBytes> data, std::string uti, long orientation, Json info) {
        // The answer is passed on as it came, so failures and cancellations reach the completion
        // too, with empty data. The orientation is handed over and not applied to the bytes.
        if (completion) completion(std::move(data), std::move(uti), orientation, std::move(info));
      });
}

PHImageRequestID ZVTZImageManager::getOriginalPhotoDataWithAsset_completion(
    const Ref<PHAsset>& asset, OriginalDataCompletion completion) {
  if (asset == nullptr) return PHInvalidImageRequestID;
  auto options = objc_new<PHImageRequestOptions>();
  options->networkAccessAllowed = true;
  options->deliveryMode = PHImageRequestOptionsDeliveryModeHighQualityFormat;
  // For a GIF the original version is asked for, which is the stored file without later edits, so
  // that its frames are kept.
  if (endsWith(asset->valueForKey("filename"), "GIF")) {
    options->version = PHImageRequestOptionsVersionOriginal;
  }
  return PHImageManager::defaultManager()->requestImageDataForAsset_options_resultHandler(
      asset, options, [completion](std::optional<ImageBytes> data, std::string, long, Json info) {
        // Cancelled, failed and empty answers end here without a call to the completion, unlike in
        // requestImageDataForAsset_completion_progressHandler.
        if (isTrue(info, PHImageCancelledKey) || info.contains(PHImageErrorKey) || !data) return;
        if (completion) completion(std::move(*data), info, false);
      });
}

Ref<UIImage> ZVTZImageManager::scaleImage_toSize(const Ref<UIImage>& image, CGSize size) const {
  // Pictures are only ever made smaller, judged by width alone: one that is already as narrow as
  // the target is returned as it is.
  if (image == nullptr || !(size.width < image->size().width)) return image;
  // The test is written as a negated range so that a NaN height fails it too. The bounds keep both
  // values within what lround can convert and rule out a side of zero pixels.
  if (!(size.width >= 1 && size.height >= 1 && size.width <= 1e6 && size.height <= 1e6)) {
    return image;
  }
  // Both sides are set to the target, so the caller has to pass a size with the picture's own
  // aspect to avoid stretching. A target of 1125 by 843.75 becomes 1125 by 844 pixels.
  Ref<UIImage> scaled =
      image->imageByScalingToPixelSize(std::lround(size.width), std::lround(size.height));
  return scaled != nullptr ? scaled : image;
}

// Every failure on the way returns the picture as it came, so a picture that goes in does not come
// out as null. Only null input gives null.
Ref<UIImage> ZVTZImageManager::fixOrientation(const Ref<UIImage>& image) const {
  if (image == nullptr || !shouldFixOrientation ||
      image->imageOrientation() == UIImageOrientationUp) {
    return image;
  }
  Ref<UIImage> upright = image->imageByOrientingUp();
  if (upright == nullptr) return image;
  VipsImageRef pixels = upright->pixels();
  // The turned pixels are wrapped again at scale 1, so the size of the result in points equals its
  // size in pixels.
  return pixels != nullptr ? UIImage::imageWithPixels(pixels, 1) : image;
}

// ---- saving ----

void ZVTZImageManager::saveAsset(const std::function<Ref<PHAssetCreationRequest>()>& make,
                                 const std::string& logText, SaveAssetCompletion completion) {
  // The change block writes the identifier and the completion handler reads it later, after
  // saveAsset has returned, so both share ownership of one string.
  auto identifier = std::make_shared<std::string>();
  PHPhotoLibrary::sharedPhotoLibrary()->performChanges_completionHandler(
      [make, identifier] {
        Ref<PHAssetCreationRequest> request = make();
        // Returning here leaves the identifier empty, and the handler below takes that as the sign
        // that there was nothing to save.
        if (request == nullptr) return;
        // The asset is dated at the moment of saving, so a fetch sorted by creationDate ranks it
        // by when it was saved. The placeholder's identifier is read within the change block,
        // where the request is valid.
        request->creationDate = NSDate::date();
        *identifier = request->placeholderForCreatedAsset()->localIdentifier();
      },
      [identifier, logText, completion](bool success, Ref<NSError> error) {
        // The library can report success for a change block that created nothing. Without this
        // test the caller would be told of a save that has no asset behind it.
        if (success && identifier->empty()) {
          success = false;
          error = NSError::errorWithDomain("PHPhotosErrorDomain", 3302,
                                           "The picture or video could not be read.");
        }
        if (!success && error == nullptr) {
          // The caller must learn of a failure even when the library names none.
          error = NSError::errorWithDomain("PHPhotosErrorDomain", -1, "The save failed.");
        }
        // By now a failure has an error object, which the log line and the completion below rely
        // on.
        onMain([success, error, identifier, logText, completion] {
          if (!success) {
            const std::string format = ZVLocalizable::devLocalizedStringForKey(logText);
            const auto at = format.find("%@");
            // The localized text is used as plain data and not as a printf format. The error's
            // description replaces the first "%@", and a translation without that mark is printed
            // unchanged.
            std::string line = format;
            if (at != std::string::npos) line.replace(at, 2, error->localizedDescription());
            std::fprintf(stderr, "%s\n", line.c_str());
          }
          // The two arguments exclude each other: an identifier with a null error, or an empty
          // identifier with an error.
          if (completion) completion(success ? *identifier : "", success ? nullptr : error);
        });
      });
}

void ZVTZImageManager::savePhotoWithImage_completion(const Ref<UIImage>& image,
                                                     SaveCompletion completion) {
  savePhotoWithImage_assetCompletion(image, [completion](std::string, Ref<NSError> error) {
    if (completion) completion(error);
  });
}

void ZVTZImageManager::savePhotoWithImage_assetCompletion(const Ref<UIImage>& image,
                                                          SaveAssetCompletion completion) {
  // The picture is captured by value because the change block runs after this call may have
  // returned.
  saveAsset([image] { return PHAssetCreationRequest::creationRequestForAssetFromImage(image); },
            "Error saving photo: %@", std::move(completion));
}

void ZVTZImageManager::saveVideoWithUrl_completion(const std::string& url,
                                                   SaveCompletion completion) {
  saveVideoWithUrl_assetCompletion(url, [completion](std::string, Ref<NSError> error) {
    if (completion) completion(error);
  });
}

void ZVTZImageManager::saveVideoWithUrl_assetCompletion(const std::string& url,
                                                        SaveAssetCompletion completion) {
  saveAsset(
      [url] {
        // A null request is passed back to saveAsset, which reports it as a failure to read the
        // video.
        auto request = PHAssetCreationRequest::creationRequestForAsset();
        if (request != nullptr) {
          request->addResourceWithType_fileURL_options(PHAssetResourceTypeVideo, url, {true});
        }
        return request;
      },
      "Error saving video: %@", std::move(completion));
}

// ---- videos ----

namespace {

constexpr const char* kOriginSuffix = "_origin.mp4";
constexpr const char* kCompressedSuffix = "_compressMedium.mp4";

// The text before the first "." of a library name, fit to be part of a file name.
std::string plainStem(const std::string& libraryName) {
  // Without a "." find returns npos and the whole name is kept. "IMG_01.MOV" gives "IMG_01", and
  // ".MOV" gives an empty stem, for which videoOutputName makes up a name.
  std::string stem = libraryName.substr(0, libraryName.find('.'));
  // Path separators are removed so that a library name cannot point into another folder, and a
  // zero byte because it would cut the path short in system calls.
  stem.erase(std::remove_if(stem.begin(), stem.end(),
                            [](char c) { return c == '/' || c == '\\' || c == '\0'; }),
             stem.end());
  return stem;
}

std::string pathOfURL(const std::string& url) {
  return url.rfind("file://", 0) == 0 ? url.substr(7) : url;
}

Ref<NSError> fileError(int code, const std::string& description) {
  return NSError::errorWithDomain("NSCocoaErrorDomain", code, description);
}

// Copies `source` beside `reservation` and renames the copy over it.
Ref<NSError> copyOver(const std::string& source, const std::string& reservation) {
  // The copy lies in the same folder as the target so that rename stays within one file system.
  // There it replaces the target in one step, and a reader finds either the old file or the
  // finished one, not half a video.
  std::string partial = reservation + ".partial-XXXXXX";
  const int fd = ::mkstemp(partial.data());
  if (fd < 0) return fileError(513, "The output could not be written.");
  ::close(fd);
  std::error_code error;
  // Overwriting has to be allowed because mkstemp has already created the file.
  std::filesystem::copy_file(source, partial, std::filesystem::copy_options::overwrite_existing,
                             error);
  // The outcome is kept in its own variable because the remove below writes to the same error
  // object.
  const bool copied = !error;
  if (copied && ::rename(partial.c_str(), reservation.c_str()) == 0) return nullptr;
  std::filesystem::remove(partial, error);
  // 260: the source could not be read; 513: the output could not be written.
  return fileError(copied ? 513 : 260, "The video could not be copied.");
}

// An empty file of the device's "<random>video.mp4" form in the tmp folder, made exclusively.
std::string reserveTemporaryVideo() {
  const std::string folder = NSTemporaryDirectory();
  std::error_code ignored;
  if (folder.empty()) return "";
  // An error here needs no handling of its own: if the folder is missing, the open below fails and
  // ends the search.
  std::filesystem::create_directories(folder, ignored);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string path = folder + std::to_string(arc4random()) + "video.mp4";
    // O_EXCL makes the call fail if the name exists, so two exports cannot be given the same file,
    // and O_NOFOLLOW refuses a link in its place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    // Only a name already taken is worth another try. Other errors, such as a missing folder,
    // would come back with the next name as well.
    if (errno != EEXIST) return "";
  }
  return "";
}

// The failure handler is optional. It gets a localized text, and the error may be null, so a
// handler must not read it unchecked.
void reportExportFailure(const ZVTZImageManager::ExportFailure& failure, Ref<NSError> error) {
  if (failure) failure(ZVLocalizable::devLocalizedStringForKey("Video export failed"), error);
}

Ref<NSError> unknownFormat() {
  return NSError::errorWithDomain_code_userInfo("gallery", -100, {{"reason", "unknown format"}});
}

}  // namespace

// The name is returned as a copy made under the lock, because the library's handler may set it
// while another thread reads.
std::string ZVTZImageManager::filename() const {
  std::lock_guard<std::mutex> guard(filenameLock_);
  return filename_;
}

void ZVTZImageManager::setFilename(const std::string& name) {
  std::lock_guard<std::mutex> guard(filenameLock_);
  filename_ = name;
}

std::string ZVTZImageManager::videoOutputName(const std::string& libraryName, bool compress) {
  const char* suffix = compress ? kCompressedSuffix : kOriginSuffix;
  std::string stem = plainStem(libraryName);
  stem.erase(0, stem.find_first_not_of('.'));
  // "IMG_01.MOV" gives "IMG_01_compressMedium.mp4" when compressing and "IMG_01_origin.mp4"
  // otherwise.
  if (libraryName.find('.') != std::string::npos && !stem.empty()) return stem + suffix;
  // A name without a "." or with an empty stem is replaced by the time in milliseconds and a
  // random number from 0 to 99, which makes a clash between two exports in the same millisecond
  // unlikely.
  const long long milliseconds = std::llround(NSDate::date().timeIntervalSince1970() * 1000);
  return std::to_string(milliseconds) + std::to_string(arc4random_uniform(100)) + suffix;
}

void ZVTZImageManager::getVideoWithAsset_completion(const Ref<PHAsset>& asset,
                                                    VideoCompletion completion) {
  getVideoWithAsset_progressHandler_completion(asset, nullptr, std::move(completion));
}

void ZVTZImageManager::getVideoWithAsset_progressHandler_completion(const Ref<PHAsset>& asset,
                                                                    ProgressHandler progress,
                                                                    VideoCompletion completion) {
  auto options = objc_new<PHVideoRequestOptions>();
  options->networkAccessAllowed = true;
  options->progressHandler = mainQueueProgress(std::move(progress));
  PHImageManager::defaultManager()->requestPlayerItemForVideo_options_resultHandler(
      asset, options, [completion](Ref<AVPlayerItem> item, Json info) {
        if (completion) completion(std::move(item), std::move(info));
      });
}

void ZVTZImageManager::getVideoOutputPathWithAsset_success_failure(const Ref<PHAsset>& asset,
                                                                   ExportSuccess success,
                                                                   ExportFailure failure) {
  getVideoOutputPathWithAsset_presetName_success_failure(asset, AVAssetExportPreset960x540,
                                                         std::move(success), std::move(failure));
}

// Asks for the current version of the video, edits included, in high quality and from the network
// if need be, then passes what arrives to exportLibraryVideo. Whether the output is compressed is
// decided later, in exportVideo, by the option set on the manager.
void ZVTZImageManager::getVideoOutputPathWithAsset_presetName_success_failure(
    const Ref<PHAsset>& asset, const std::string&, ExportSuccess success, ExportFailure failure) {
  auto options = objc_new<PHVideoRequestOptions>();
  options->version = PHVideoRequestOptionsVersionCurrent;
  options->deliveryMode = PHVideoRequestOptionsDeliveryModeHighQualityFormat;
  options->networkAccessAllowed = true;
  options->progressHandler = [](double, Ref<NSError>, bool*, Json) {};
  // The name is read before the request and travels with the handler, so exports that overlap each
  // keep their own.
  const std::string libraryName = asset != nullptr ? asset->valueForKey("filename") : "";
  Ref<ZVTZImageManager> manager = std::static_pointer_cast<ZVTZImageManager>(self());
  const PHImageRequestID id =
      PHImageManager::defaultManager()->requestAVAssetForVideo_options_resultHandler(
          asset, options,
          [manager, libraryName, success, failure](Ref<NSObject> avAsset, Ref<NSObject>, Json) {
            // The shared name is stored as well, for a later zvExportAssetVideo call, which is
            // given no name of its own.
            manager->setFilename(libraryName);
            manager->exportLibraryVideo(avAsset, libraryName, success, failure);
          });
  // An invalid id means that no request was started, so the failure is reported at once, before
  // this method returns.
  if (id == PHInvalidImageRequestID) reportExportFailure(failure, unknownFormat());
}

// A media asset already has a file and is exported directly. A composition, the form in which the
// library can deliver slow motion videos, has none and is first rendered to a temporary file.
// Anything else, null included, is an unknown format.
void ZVTZImageManager::exportLibraryVideo(const Ref<NSObject>& avAsset,
                                          const std::string& libraryName, ExportSuccess success,
                                          ExportFailure failure) {
  if (auto media = std::dynamic_pointer_cast<MediaAsset>(avAsset)) {
    exportVideo(media, libraryName, std::move(success), std::move(failure));
    return;
  }
  auto composition = std::dynamic_pointer_cast<AVComposition>(avAsset);
  if (composition == nullptr) {
    reportExportFailure(failure, unknownFormat());
    return;
  }
  Ref<ZVTZImageManager> manager = std::static_pointer_cast<ZVTZImageManager>(self());
  convertAVCompositionToAvasset_completion(
      composition, [manager, libraryName, success, failure](Ref<MediaAsset> rendered) {
        if (rendered == nullptr) {
          reportExportFailure(failure, unknownFormat());
          return;
        }
        // The rendering is only a step: it goes once the output has it.
        const std::string temporary = rendered->path();
        auto cleanUp = [temporary] {
          std::error_code ignored;
          std::filesystem::remove(temporary, ignored);
        };
        // The clean-up sits in the two handlers and not after this call because compression may
        // still be reading the rendering when exportVideo returns. It runs before the caller's
        // handler, which therefore finds the temporary file already gone.
        manager->exportVideo(
            rendered, libraryName,
            [success, cleanUp](std::string output) {
              cleanUp();
              if (success) success(std::move(output));
            },
            [failure, cleanUp](std::string message, Ref<NSError> error) {
              cleanUp();
              if (failure) failure(std::move(message), std::move(error));
            });
      });
}

// Exports an asset the caller already holds, under the name left by the last library request or
// setFilename. Only a media asset is accepted here: a composition is not rendered but reported as
// a failure with a null error.
void ZVTZImageManager::zvExportAssetVideo_success_failure(const Ref<NSObject>& asset,
                                                          ExportSuccess success,
                                                          ExportFailure failure) {
  auto media = std::dynamic_pointer_cast<MediaAsset>(asset);
  if (media == nullptr) {
    reportExportFailure(failure, nullptr);
    return;
  }
  exportVideo(media, filename(), std::move(success), std::move(failure));
}

void ZVTZImageManager::exportVideo(const Ref<MediaAsset>& asset, const std::string& libraryName,
                                   ExportSuccess success, ExportFailure failure) {
  // The option is held in a local reference, so the compress flag and the save path come from the
  // same object even if another option is set meanwhile.
  const Ref<NXGalleryOption> current = option;
  const bool compress = current != nullptr && current->videoCompress;
  // An option without a save path gives an empty one, and the path helper then works from the file
  // name made by videoOutputName.
  const std::string savePath =
      current != nullptr && current->savePath ? *current->savePath : std::string();
  const std::string output =
      KJPathUtil::absolutePath_suggestedPath_suggestedFilename_prefix_suffix_context(
          savePath, "", videoOutputName(libraryName, compress), "", "", appContext.lock());
  if (output.empty()) {
    reportExportFailure(failure, fileError(513, "The output path cannot be written."));
    return;
  }
  if (compress) {
    ZVVideoInfoModel::compressVideoWithVideoUrl_outputPath_compressComplete(
        asset->path(), output,
        [output, success, failure](const std::optional<nlohmann::ordered_json>& result) {
          // Compression counts as done only if the result is an object with a text under
          // "tempFilePath". The checks come in this order because reading the value from another
          // shape would throw.
          const bool done = result && result->is_object() && result->contains("tempFilePath") &&
                            (*result)["tempFilePath"].is_string();
          if (done) {
            if (success) success((*result)["tempFilePath"].get<std::string>());
            return;
          }
          std::error_code ignored;
          // A failed compression may leave an empty or partial file at the output path, so it is
          // removed before the caller hears of it.
          std::filesystem::remove(output, ignored);
          if (failure) failure("Video compressd failed", nullptr);
        });
    return;
  }
  // The scheme is stripped because the copy works on file system paths. This branch runs on the
  // calling thread and has answered by the time exportVideo returns.
  Ref<NSError> error = copyOver(pathOfURL(asset->path()), output);
  if (error == nullptr) {
    // The caller gets a file URL, so the scheme is put back in front of the path.
    if (success) success("file://" + output);
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  // The code tells the two causes apart: 260 when the source could not be copied, 513 when the
  // output could not be put in place.
  reportExportFailure(failure, error);
}

// Renders a composition into a reserved temporary file and answers on the main queue, with null on
// failure. On success the file belongs to the receiver, who has to delete it, as
// exportLibraryVideo does.
void ZVTZImageManager::convertAVCompositionToAvasset_completion(
    const Ref<AVComposition>& composition, std::function<void(Ref<MediaAsset>)> completion) {
  auto session = AVAssetExportSession::exportSessionWithAsset_presetName(
      composition, AVAssetExportPresetHighestQuality);
  // No file is reserved without a session, so an empty path stands for both failures and leaves
  // nothing to clean up.
  const std::string output = session != nullptr ? reserveTemporaryVideo() : "";
  if (output.empty()) {
    // The failure is queued and not called directly, so the completion comes after this method has
    // returned, as it does on success.
    onMain([completion] {
      if (completion) completion(nullptr);
    });
    return;
  }
  session->outputURL = output;
  session->outputFileType = AVFileTypeMPEG4;
  session->shouldOptimizeForNetworkUse = true;
  // The handler holds the session, which keeps it alive until its status has been read on the main
  // queue.
  session->exportAsynchronouslyWithCompletionHandler([session, output, completion] {
    onMain([session, output, completion] {
      Ref<MediaAsset> rendered;
      if (session->status() == AVAssetExportSessionStatusCompleted) {
        rendered = MediaAsset::URLAssetWithPath(output);
      } else {
        std::error_code ignored;
        // A failed or cancelled export leaves the reserved file behind, and since the receiver
        // gets no path to it, it has to be deleted here.
        std::filesystem::remove(output, ignored);
      }
      if (completion) completion(rendered);
    });
  });
}
