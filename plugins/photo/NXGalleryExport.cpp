/*
 * Turns a list of picked library assets into files, one at a time. Each asset is routed by media
 * type, fetched and written, and its outcome travels as a small JSON report to postNotification on
 * the main queue. That method alone moves the chain on, so an asset that never reports holds up
 * the ones behind it. running_, current_ and files_ have no lock and belong to the main thread;
 * the background block uses only fields set before start. The callbacks hold the job strongly,
 * which keeps it alive while a request is pending.
 */
#include "plugins/photo/NXGalleryExport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "host/KJPathUtil.h"
#include "host/MVRAppInfo.h"
#include "host/ZVLocalizable.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/CIContext.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIAlertView.h"
#include "plugins/photo/UIImageCompress.h"
#include "plugins/photo/picker/ZVTZImageManager.h"

OBJC_IMPLEMENT(NXGalleryExport) {
  // The alert calls its delegate by selector, so the string must match the delegate method's name
  // exactly.
  builder.method<&NXGalleryExport::alertView_didDismissWithButtonIndex>(
      "alertView:didDismissWithButtonIndex:");
}

namespace {

constexpr double kCompressQuality = 0.5;
// The cancel title takes index 0 and the first other title index 1, following the order
// videoFailed passes them in.
constexpr long kRetryButton = 1;

// Goes by the type the library states, not by the bytes, which may have been converted already;
// hasHEIFMagic checks those.
bool isHEIF(const Ref<PHAsset>& asset) {
  const std::string type = asset->valueForKey("uniformTypeIdentifier");
  return type == "public.heif" || type == "public.heic";
}

// An ISO base media file whose brand names a HEIF still image.
bool hasHEIFMagic(const ImageBytes& bytes) {
  // Four bytes of box size, four of box type and four of brand make 12, the least that can be
  // compared.
  if (bytes.size() < 12) return false;
  const std::string_view box(reinterpret_cast<const char*>(bytes.data()) + 4, 8);
  return box == "ftypheic" || box == "ftypheix" || box == "ftypmif1" || box == "ftypheif" ||
         box == "ftypmsf1" || box == "ftyphevc";
}

// A library name as one plain file name: no separators, no NUL, no leading dot.
std::string plainName(std::string name) {
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  }
  // Only the leading run of dots is replaced: "../x" is ".._x" after the first loop and "___x"
  // after this one, while the dot in "a.jpg" stays.
  for (char& c : name) {
    if (c != '.') break;
    c = '_';
  }
  return name;
}

std::string fileURLOf(const std::string& file) {
  return file.find("file://") != std::string::npos ? file : PercentEncoding::fileURLWithPath(file);
}

}  // namespace

Ref<NXGalleryExport> NXGalleryExport::exportWithOption(const Ref<NXGalleryOption>& option,
                                                       std::vector<Ref<PHAsset>> assets,
                                                       bool original,
                                                       const Ref<MVRAppContext>& context,
                                                       const Ref<NXGallerySelection>& selection,
                                                       Finished finished) {
  auto job = objc_new<NXGalleryExport>();
  // A null option becomes a default one, so the other methods use option_ without a check.
  job->option_ = option != nullptr ? option : objc_new<NXGalleryOption>();
  job->assets_ = std::move(assets);
  job->original_ = original;
  // Held weakly: the export does not keep the application alive, and saveImageAsset_Asset must
  // cope with a context that is gone.
  job->context_ = context;
  job->selection_ = selection;
  job->finished_ = std::move(finished);
  return job;
}

Ref<NXGalleryExport> NXGalleryExport::self() {
  return std::static_pointer_cast<NXGalleryExport>(shared_from_this());
}

void NXGalleryExport::start() {
  // With no assets this returns without calling finished_, so a caller must not wait for an answer
  // to an empty list.
  if (running_ || assets_.empty()) return;
  running_ = true;
  scheduleDownLoadAssets_atIndex(0);
}

std::string NXGalleryExport::suggestedName(double created, bool original,
                                           const std::string& libraryName, bool heif) {
  char stamp[32];
  // "%.0f" rounds to the nearest second, and a date that is not finite counts as 0.
  std::snprintf(stamp, sizeof stamp, "%.0f", std::isfinite(created) ? created : 0.0);
  std::string name = plainName(libraryName);
  // The extension is replaced, or added when there is none: 1700000000.4 with "IMG_1.HEIC",
  // compressed, gives "1700000000-compressed-IMG_1.jpg".
  if (heif) name = std::filesystem::path(name).replace_extension(".jpg").string();
  return std::string(stamp) + "-" + (original ? "origin" : "compressed") + "-" + name;
}

std::optional<ImageBytes> NXGalleryExport::exportBytes(ImageBytes bytes, bool original,
                                                       bool cropped) {
  // A first byte of 'G' is taken as the start of a GIF signature; JPEG would reduce an animation
  // to one still frame.
  if (original || cropped || (!bytes.empty() && bytes[0] == 'G')) return bytes;
  return UIImageCompress::dataWithOriginalImage_quality(UIImage::imageWithData(std::move(bytes)),
                                                        kCompressQuality);
}

void NXGalleryExport::scheduleDownLoadAssets_atIndex(std::size_t index) {
  // Set before the request goes out, because the reply is accepted only if its index equals
  // current_.
  current_ = index;
  const Ref<PHAsset>& asset = assets_[index];
  switch (ZVTZImageManager::manager()->getAssetType(asset)) {
    // Live photos share the video route, so their result comes from the asset service and not from
    // saveImageAsset_Asset.
    case ZVTZAssetModelMediaTypeLivePhoto:
    case ZVTZAssetModelMediaTypeVideo:
    case ZVTZAssetModelMediaTypeAudio:
      return downloadVideo_AtIndex(asset, index);
    default:
      return downloadImage_AtIndex(asset, index);
  }
}

void NXGalleryExport::downloadImage_AtIndex(const Ref<PHAsset>& asset, std::size_t index) {
  auto job = self();
  // Counts as cropped only with a crop object and both sides non-zero; such bytes then skip the
  // recompression.
  const bool cropped =
      option_->crop.is_object() && option_->cropWidth != 0 && option_->cropHeight != 0;
  ZVTZImageManager::manager()->requestImageDataForAsset_completion_progressHandler(
      asset,
      [job, asset, index, cropped](std::optional<ImageBytes> data, std::string, long, Json) {
        // Decoding and writing stay off the main thread; one picture is in flight at a time.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [job, asset, index, cropped, data = std::move(data)]() mutable {
                         // Stays empty on every failure, be it missing data, undecodable bytes or
                         // a failed write, and so yields a false state. A failed picture is passed
                         // over without asking the user.
                         std::string path;
                         if (data) {
                           auto bytes = exportBytes(std::move(*data), job->original_, cropped);
                           if (bytes) path = job->saveImageAsset_Asset(std::move(*bytes), asset);
                         }
                         Json report{{"index", index}, {"state", !path.empty()}, {"type", "photo"}};
                         if (!path.empty()) report["fileObj"] = path;
                         dispatch_async(dispatch_get_main_queue(),
                                        [job, report] { job->postNotification(report); });
                       });
      },
      nullptr);
}

std::string NXGalleryExport::saveImageAsset_Asset(ImageBytes bytes, const Ref<PHAsset>& asset) {
  const bool heif = isHEIF(asset);
  // Bytes recompressed by exportBytes are JPEG by now and fail the second test, so only HEIF data
  // that came through unchanged is converted. The name ends in ".jpg" either way.
  if (heif && hasHEIFMagic(bytes)) {
    auto jpeg = CIContext::JPEGRepresentationOfImageData(bytes);
    if (!jpeg) return "";
    bytes = std::move(*jpeg);
  }
  Ref<MVRAppContext> context = context_.lock();
  const std::string name = suggestedName(asset->creationDate().timeIntervalSince1970(), original_,
                                         asset->valueForKey("filename"), heif);
  const std::string path =
      KJPathUtil::absolutePath_suggestedPath_suggestedFilename_prefix_suffix_context(
          option_->savePath.value_or(""), "", name, "photo_", "png", context);
  if (path.empty()) return "";
  if (!AtomicFile::write(
          path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    // The result is a failure whether or not the removal works, so its error is dropped; this
    // overload reports through the code instead of throwing.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return "";
  }
  // Without an application id the file still counts as exported; it just cannot be traced back to
  // its asset later.
  if (context != nullptr && context->appInfo() != nullptr) {
    selection_->saveShortPath_withAsset(path, context->appInfo()->appID(), asset);
  }
  return path;
}

void NXGalleryExport::downloadVideo_AtIndex(const Ref<PHAsset>& asset, std::size_t index) {
  Ref<ZVTZImageManager> manager = ZVTZImageManager::manager();
  // The manager is shared, so this job's settings are put in place again before each request, a
  // retry included.
  manager->isSelectOriginalPhoto = original_;
  manager->option = option_;
  manager->appContext = context_;
  auto job = self();
  manager->getVideoOutputPathWithAsset_success_failure(
      asset,
      [job, index](std::string output) {
        // A success with an empty path is reported as failed at once, without the retry question.
        Json report{{"index", index}, {"state", !output.empty()}, {"type", "video"}};
        if (!output.empty()) report["fileObj"] = output;
        dispatch_async(dispatch_get_main_queue(), [job, report] { job->postNotification(report); });
      },
      [job, index](std::string, Ref<NSError>) {
        // No report is posted here: the chain rests until the alert is answered.
        dispatch_async(dispatch_get_main_queue(), [job, index] { job->videoFailed(index); });
      });
}

void NXGalleryExport::videoFailed(std::size_t index) {
  // A failure that arrives after the chain has moved on must not raise an alert for the wrong
  // asset.
  if (!running_ || index != current_) return;
  bReturyDownload = false;
  auto alert =
      objc_new<UIAlertView>()->initWithTitle_message_delegate_cancelButtonTitle_otherButtonTitles(
          ZVLocalizable::userLocalizedStringForKey("download failed"),
          ZVLocalizable::userLocalizedStringForKey("File download failed, try to download again?"),
          self(), ZVLocalizable::userLocalizedStringForKey("Cancel"),
          {ZVLocalizable::userLocalizedStringForKey("Retry")});
  retryAlert_ = alert;
  alert->show();
}

void NXGalleryExport::alertView_didDismissWithButtonIndex(Ref<NSObject> alert, long index) {
  // Only the alert now on display counts, and clearing it below makes a second dismissal of the
  // same alert harmless.
  if (alert == nullptr || alert != retryAlert_) return;
  retryAlert_ = nullptr;
  bReturyDownload = index == kRetryButton;
  // current_ still names the failed video, since no report has been posted for it.
  if (bReturyDownload) return downloadVideo_AtIndex(assets_[current_], current_);
  postNotification(Json{{"index", current_}, {"state", false}, {"type", "video"}});
}

void NXGalleryExport::postNotification(const Json& report) {
  const std::size_t index = report.value("index", std::size_t{0});
  // A report for any asset but the one in flight (a late or repeated one) is not counted.
  if (!running_ || index != current_) return;
  // A failed asset adds no file but still lets the chain go on, so files_ can be shorter than
  // assets_.
  if (report.value("state", false) && report.contains("fileObj") && report["fileObj"].is_string()) {
    files_.push_back(fileURLOf(report["fileObj"].get<std::string>()));
  }
  if (index + 1 < assets_.size()) return scheduleDownLoadAssets_atIndex(index + 1);
  // Cleared before the callback, which therefore sees the export as ended; later reports are
  // dropped by the guard above.
  running_ = false;
  Finished finished = std::move(finished_);
  if (finished) finished(std::move(files_));
}
