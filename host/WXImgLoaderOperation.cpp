/*
 * Carries one image load from its start to a single answer. A file read, a download's delegate
 * call and an early failure all end in finish, which takes the completion, leaves the loader's
 * running set and then answers. The completion doubles as the state: once it is empty the
 * operation has answered or was cancelled, and nothing more is reported. configure has to come
 * before any start, since it supplies the loader, the address and the completion.
 */
#include "host/WXImgLoaderOperation.h"

#include <filesystem>
#include <system_error>

#include "host/WXImgLoaderDefaultImpl.h"
#include "host/image/H5CoreImageLoader.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXImgLoaderOperation) {}

namespace {
constexpr const char* kDomain = "NSURLErrorDomain";
constexpr long kFileDoesNotExist = -1100;
constexpr long kDataLengthExceedsMaximum = -1103;
constexpr long kCannotDecode = -1016;
constexpr long kBadServerResponse = -1011;
}  // namespace

Ref<WXImgLoaderOperation> WXImgLoaderOperation::strongSelf() {
  return std::static_pointer_cast<WXImgLoaderOperation>(self());
}

void WXImgLoaderOperation::configure(const Ref<WXImgLoaderDefaultImpl>& loader, std::string url,
                                     Completed completed) {
  loader_ = loader;
  url_ = std::move(url);
  completed_ = std::move(completed);
}

void WXImgLoaderOperation::startFile(const std::string& path) {
  // Held weakly so that a queued read doesn't keep a cancelled operation alive. If the caller
  // still holds it, the read runs but finish has no completion to call.
  WeakRef<WXImgLoaderOperation> weak = strongSelf();
  dispatch_async(dispatch_get_main_queue(), [weak, path] {
    if (auto operation = weak.lock()) operation->readFile(path);
  });
}

void WXImgLoaderOperation::readFile(const std::string& path) {
  std::error_code error;
  // The size is taken before the picture is read, so a file over the limit is never loaded; one
  // exactly at the limit passes. Any failure to get the size is reported as a missing file.
  const auto size = std::filesystem::file_size(path, error);
  if (error) return finish(nullptr, NSError::errorWithDomain(kDomain, kFileDoesNotExist, path));
  if (size > H5CoreImageLoader::maxImageBytes())
    return finish(nullptr,
                  NSError::errorWithDomain(kDomain, kDataLengthExceedsMaximum, "image too large"));
  auto image = UIImage::imageWithContentsOfFile(path);
  finish(image, image != nullptr
                    ? nullptr
                    : NSError::errorWithDomain(kDomain, kCannotDecode, "not an image"));
}

void WXImgLoaderOperation::startDownload() {
  auto loader = loader_.lock();
  if (loader == nullptr) return;
  loader->downloader()->loadImage_savePath_delegate_withUserInfo(url_, "", self(), Json());
}

void WXImgLoaderOperation::failLater(long code, const std::string& reason) {
  WeakRef<WXImgLoaderOperation> weak = strongSelf();
  dispatch_async(dispatch_get_main_queue(), [weak, code, reason] {
    if (auto operation = weak.lock())
      operation->finish(nullptr, NSError::errorWithDomain(kDomain, code, reason));
  });
}

void WXImgLoaderOperation::cancel() {
  // Cancelling twice, or after the answer, does nothing.
  if (completed_ == nullptr) return;
  // Cleared before the downloader is told, so a delegate call arriving during the cancellation
  // finds nothing to answer.
  completed_ = nullptr;
  auto loader = loader_.lock();
  if (loader == nullptr) return;
  loader->downloader()->cancelLoadsForDelegate(self());
  loader->operationEnded(strongSelf());
}

void WXImgLoaderOperation::imageLoaded_imagePath_type_userInfo(const ImageBytes& bytes,
                                                               const std::string&, long,
                                                               const Json&) {
  auto image = UIImage::imageWithData(bytes);
  finish(image, image != nullptr
                    ? nullptr
                    : NSError::errorWithDomain(kDomain, kCannotDecode, "not an image"));
}

void WXImgLoaderOperation::imageloadError_userInfo(const std::string& reason, const Json&) {
  finish(nullptr, NSError::errorWithDomain(kDomain, kBadServerResponse, reason));
}

void WXImgLoaderOperation::finish(const Ref<UIImage>& image, const Ref<NSError>& error) {
  Completed completed = std::move(completed_);
  // A moved-from std::function may still hold something, so it is emptied explicitly; a second
  // finish, or a cancel from inside the completion, then has no effect.
  completed_ = nullptr;
  // The loader's set may hold the last other reference, and url_ is still read after
  // operationEnded drops it.
  auto holder = strongSelf();
  if (auto loader = loader_.lock()) loader->operationEnded(holder);
  if (completed != nullptr) completed(image, error, true, url_);
}
