#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "host/MVRAppContext.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/photos/PHAsset.h"
#include "plugins/photo/NXGalleryOption.h"
#include "plugins/photo/NXGallerySelection.h"

// One pick's export: every picked library asset becomes a file under the option's save path,
// one after the other (the next starts when the last one's report is handled), then the
// files are handed over once. It owns the pick's option, assets and answer until then, so a
// later pick never changes it.
//
// Pictures: the original bytes in original mode; else recompressed by the size rule at
// quality 0.5, GIFs and crop results kept as they are. HEIF photos become JPEG (".jpg"),
// their colour profile kept. Names "<created>-<origin|compressed>-<library name>" get "_n"
// when taken, so nothing is ever overwritten. Videos go through the asset service; a failed
// one asks "Retry" or "Cancel" and the chain waits for the answer. Each asset reports once.
class NXGalleryExport : public NSObject {
  OBJC_CLASS(NXGalleryExport, NSObject);
  using Json = nlohmann::ordered_json;
  // The files' URL strings in report order; empty when nothing was written. Main thread.
  using Finished = std::function<void(std::vector<std::string> files)>;

  static Ref<NXGalleryExport> exportWithOption(const Ref<NXGalleryOption>& option,
                                               std::vector<Ref<PHAsset>> assets, bool original,
                                               const Ref<MVRAppContext>& context,
                                               const Ref<NXGallerySelection>& selection,
                                               Finished finished);
  // Main thread; at most once.
  void start();
  bool isRunning() const { return running_; }

  // The suggested file name of a picture: the creation time in whole seconds, the mode and
  // the library name made a plain file name; a HEIF name ends in ".jpg".
  static std::string suggestedName(double created, bool original, const std::string& libraryName,
                                   bool heif);
  // The bytes a picture is written as: the original's, a GIF's and a crop result's unchanged,
  // anything else through the size rule at 0.5; nullopt when they cannot be made.
  static std::optional<ImageBytes> exportBytes(ImageBytes bytes, bool original, bool cropped);

  // The retry alert's answer (main thread): 1 retries, anything else gives the video up.
  void alertView_didDismissWithButtonIndex(Ref<NSObject> alert, long index);

 private:
  Ref<NXGalleryExport> self();
  void scheduleDownLoadAssets_atIndex(std::size_t index);
  void downloadImage_AtIndex(const Ref<PHAsset>& asset, std::size_t index);
  void downloadVideo_AtIndex(const Ref<PHAsset>& asset, std::size_t index);
  // The written path, or empty.
  std::string saveImageAsset_Asset(ImageBytes bytes, const Ref<PHAsset>& asset);
  void videoFailed(std::size_t index);
  // One report {"index", "state", "type", "fileObj"?}; main thread.
  void postNotification(const Json& report);

  Ref<NXGalleryOption> option_;
  std::vector<Ref<PHAsset>> assets_;
  bool original_ = false;
  WeakRef<MVRAppContext> context_;
  Ref<NXGallerySelection> selection_;
  Finished finished_;
  std::vector<std::string> files_;
  std::size_t current_ = 0;
  bool running_ = false;
  bool bReturyDownload = false;
  Ref<NSObject> retryAlert_;
};
