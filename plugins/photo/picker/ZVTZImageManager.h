#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/MVRAppContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/AVComposition.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/MediaAsset.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHAssetCreationRequest.h"
#include "platform/photos/PHCachingImageManager.h"
#include "platform/photos/PHImageManager.h"
#include "plugins/photo/NXGalleryOption.h"
#include "plugins/photo/picker/ZVTZAlbumModel.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"

// The one way into the photo library for the picker, the gallery, the camera and the editor:
// authorization, albums and asset models, display pictures and bytes, and the state they
// hand over (the current option, the crop callbacks, the picture to restore). A process-wide
// singleton whose values persist until written again.
//
// Album and model operations run synchronously on the caller's thread (the delegate's
// filters are asked there). Picture completions arrive on the main queue, as the library
// delivers them; a display-picture completion may run twice (degraded first). Progress of
// byte requests and authorization answers come on the main queue.
class ZVTZImageManager : public NSObject {
  OBJC_CLASS(ZVTZImageManager, NSObject);
  using Json = nlohmann::ordered_json;

  using AlbumCompletion = std::function<void(Ref<ZVTZAlbumModel>)>;
  using AlbumsCompletion = std::function<void(std::vector<Ref<ZVTZAlbumModel>>)>;
  using ModelsCompletion = std::function<void(std::vector<Ref<ZVTZAssetModel>>)>;
  using PhotoCompletion = std::function<void(Ref<UIImage> image, Json info, bool isDegraded)>;
  using ProgressHandler = PHImageRequestOptions::ProgressHandler;
  using DataCompletion = std::function<void(std::optional<ImageBytes> data, std::string uti,
                                            long orientation, Json info)>;
  using OriginalDataCompletion = std::function<void(ImageBytes data, Json info, bool isDegraded)>;

  static Ref<ZVTZImageManager> manager();
  Ref<NSObject> init() override;

  // Authorization.
  static long authorizationStatus();
  bool authorizationStatusAuthorized();
  void requestAuthorizationWithCompletion(std::function<void()> completion);

  // Albums and models.
  void getCameraRollAlbum_allowPickingImage_needFetchAssets_completion(
      bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
      const AlbumCompletion& completion);
  void getAllAlbums_allowPickingImage_needFetchAssets_completion(
      bool allowPickingVideo, bool allowPickingImage, bool needFetchAssets,
      const AlbumsCompletion& completion);
  void getAssetsFromFetchResult_completion(const Ref<NSObject>& result,
                                           const ModelsCompletion& completion);
  void getAssetsFromFetchResult_allowPickingVideo_allowPickingImage_completion(
      const Ref<NSObject>& result, bool allowPickingVideo, bool allowPickingImage,
      const ModelsCompletion& completion);
  Ref<ZVTZAssetModel> assetModelWithAsset_allowPickingVideo_allowPickingImage(
      const Ref<PHAsset>& asset, bool allowPickingVideo, bool allowPickingImage);
  Ref<ZVTZAlbumModel> modelWithResult_name_isCameraRoll_needFetchAssets(
      const Ref<PHFetchResult>& result, const std::string& name, bool isCameraRoll,
      bool needFetchAssets);
  bool isCameraRollAlbum(const Ref<NSObject>& collection) const;

  // Asset facts and texts.
  unsigned long getAssetType(const Ref<PHAsset>& asset) const;
  static std::string getNewTimeFromDurationSecond(long seconds);
  std::string getAssetIdentifier(const Ref<PHAsset>& asset) const;
  bool isAssetsArray_containAsset(const std::vector<Ref<PHAsset>>& assets,
                                  const Ref<PHAsset>& asset) const;
  CGSize photoSizeWithAsset(const Ref<PHAsset>& asset) const;
  bool isPhotoSelectableWithAsset(const Ref<PHAsset>& asset) const;
  void getPhotosBytesWithArray_completion(const std::vector<Ref<ZVTZAssetModel>>& models,
                                          std::function<void(std::string)> completion);
  static std::string getBytesFromDataLength(long long length);

  // Pictures and bytes: each answers the library's request id, 0 when nothing was asked.
  PHImageRequestID getPhotoWithAsset_completion(const Ref<PHAsset>& asset,
                                                PhotoCompletion completion);
  PHImageRequestID getPhotoWithAsset_photoWidth_completion(const Ref<PHAsset>& asset,
                                                           double photoWidth,
                                                           PhotoCompletion completion);
  PHImageRequestID getPhotoWithAsset_completion_progressHandler_networkAccessAllowed(
      const Ref<PHAsset>& asset, PhotoCompletion completion, ProgressHandler progress,
      bool networkAccessAllowed);
  PHImageRequestID getPhotoWithAsset_photoWidth_completion_progressHandler_networkAccessAllowed(
      const Ref<PHAsset>& asset, double photoWidth, PhotoCompletion completion,
      ProgressHandler progress, bool networkAccessAllowed);
  PHImageRequestID getPostImageWithAlbumModel_completion(
      const Ref<ZVTZAlbumModel>& model, std::function<void(Ref<UIImage>)> completion);
  PHImageRequestID requestImageDataForAsset_completion_progressHandler(const Ref<PHAsset>& asset,
                                                                       DataCompletion completion,
                                                                       ProgressHandler progress);
  PHImageRequestID getOriginalPhotoDataWithAsset_completion(const Ref<PHAsset>& asset,
                                                            OriginalDataCompletion completion);
  Ref<UIImage> scaleImage_toSize(const Ref<UIImage>& image, CGSize size) const;
  Ref<UIImage> fixOrientation(const Ref<UIImage>& image) const;

  // Videos. A player item comes with network access allowed; its progress arrives on the main
  // queue, the item itself on the library's queue.
  using VideoCompletion = std::function<void(Ref<AVPlayerItem> item, Json info)>;
  void getVideoWithAsset_completion(const Ref<PHAsset>& asset, VideoCompletion completion);
  void getVideoWithAsset_progressHandler_completion(const Ref<PHAsset>& asset,
                                                    ProgressHandler progress,
                                                    VideoCompletion completion);

  // The output file of a library video under the option's save path, named after the video
  // ("<name>_origin.mp4" copied, "<name>_compressMedium.mp4" compressed by the host): success
  // gets a copy's "file://" URL or the compressed file's path; failure a message and an error
  // (none when the host's compression fails). An existing file is never overwritten: the name
  // gets "_<n>". The preset names are accepted and change nothing. A high-frame-rate video is
  // rendered into the application's tmp folder first, and that file is deleted after.
  using ExportSuccess = std::function<void(std::string output)>;
  using ExportFailure = std::function<void(std::string message, Ref<NSError> error)>;
  void getVideoOutputPathWithAsset_success_failure(const Ref<PHAsset>& asset, ExportSuccess success,
                                                   ExportFailure failure);
  void getVideoOutputPathWithAsset_presetName_success_failure(const Ref<PHAsset>& asset,
                                                              const std::string& presetName,
                                                              ExportSuccess success,
                                                              ExportFailure failure);
  // The export of a URL asset (a MediaAsset), named after `filename()`.
  void zvExportAssetVideo_success_failure(const Ref<NSObject>& asset, ExportSuccess success,
                                          ExportFailure failure);
  // Renders the composition into "<tmp>/<random>video.mp4", made exclusively; the completion
  // gets the file's URL asset, or null, on the main queue.
  void convertAVCompositionToAvasset_completion(const Ref<AVComposition>& composition,
                                                std::function<void(Ref<MediaAsset>)> completion);
  // The output name for a library file name: its text before the first "." without
  // separators, NUL or leading dots; a name without a "." (or nothing left) gets the time in
  // milliseconds and a random number below 100.
  static std::string videoOutputName(const std::string& libraryName, bool compress);

  // Saving into the library, each in one library change; the completion runs once on the
  // main queue with nil or the error (a failure the library reports without one gets a
  // generic error), and a failure is logged. A photo is stored as JPEG (quality 0.9); a video
  // file is moved into the library. The second forms also hand back the new asset's local
  // identifier (empty on failure).
  using SaveCompletion = std::function<void(Ref<NSError> error)>;
  using SaveAssetCompletion = std::function<void(std::string localIdentifier, Ref<NSError> error)>;
  void savePhotoWithImage_completion(const Ref<UIImage>& image, SaveCompletion completion);
  void savePhotoWithImage_assetCompletion(const Ref<UIImage>& image,
                                          SaveAssetCompletion completion);
  void saveVideoWithUrl_completion(const std::string& url, SaveCompletion completion);
  void saveVideoWithUrl_assetCompletion(const std::string& url, SaveAssetCompletion completion);

  // Configuration whose setters change the screen measures.
  double photoWidth() const { return photoWidth_; }
  void setPhotoWidth(double width);
  long columnNumber() const { return columnNumber_; }
  void setColumnNumber(long columnNumber);
  // The shared measures: screen width (points), screen scale factor, grid thumbnail side.
  double screenWidth() const;
  double screenScale() const;
  CGSize assetGridThumbnailSize() const;

  // Hand-over state.
  WeakRef<NSObject> pickerDelegate;
  Ref<NXGalleryOption> option;
  std::function<void(Ref<UIImage>)> cropSuccessCallback;
  std::function<void(Ref<NSError>)> cropFailCallback;
  std::function<void(Ref<NSObject>)> cropCancelCallback;
  Ref<UIImage> originalEditImage;
  bool originImageOnly = false;
  bool isSelectOriginalPhoto = false;
  bool shouldFixOrientation = false;
  bool sortAscendingByModificationDate = false;
  bool hideWhenCanNotSelect = false;
  long minPhotoWidthSelectable = 0;
  long minPhotoHeightSelectable = 0;
  double photoPreviewMaxWidth = 0;
  // The library name of the video last exported; written from the library's queue.
  std::string filename() const;
  void setFilename(const std::string& name);
  // The application whose roots the option's save path names.
  WeakRef<MVRAppContext> appContext;
  Ref<PHCachingImageManager> cachingImageManager;

 private:
  static Ref<PHFetchOptions> fetchOptions(bool allowPickingVideo, bool allowPickingImage,
                                          bool ascending);
  void measureScreen();
  // One creation in a library change; `logText` is the English log line's format.
  static void saveAsset(const std::function<Ref<PHAssetCreationRequest>()>& make,
                        const std::string& logText, SaveAssetCompletion completion);
  CGSize displayTargetSize(const Ref<PHAsset>& asset, double width) const;
  bool delegateAcceptsAlbum(const std::string& title, const Ref<PHFetchResult>& result) const;
  bool delegateAcceptsAsset(const Ref<PHAsset>& asset) const;

  void exportVideo(const Ref<MediaAsset>& asset, const std::string& libraryName,
                   ExportSuccess success, ExportFailure failure);
  void exportLibraryVideo(const Ref<NSObject>& avAsset, const std::string& libraryName,
                          ExportSuccess success, ExportFailure failure);

  mutable std::mutex filenameLock_;
  std::string filename_;
  double photoWidth_ = 0;
  long columnNumber_ = 0;
  mutable std::mutex measuresLock_;
  double screenWidth_ = 0;
  double screenScale_ = 2;
  CGSize gridThumbnailSize_{};
};
