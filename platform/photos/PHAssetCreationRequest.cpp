/*
 * Collects what the library needs to write one new asset: a placeholder with a fresh identifier,
 * and either bytes or a source path. The constructors that take content build on
 * creationRequestForAsset(), which ties the request to the current change.
 */
#include "platform/photos/PHAssetCreationRequest.h"

#include "platform/foundation/NSUUID.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"

OBJC_IMPLEMENT(PHAssetCreationRequest) {}

Ref<PHAssetCreationRequest> PHAssetCreationRequest::creationRequestForAsset() {
  auto request = objc_new<PHAssetCreationRequest>();
  request->placeholder_ =
      PHObjectPlaceholder::withIdentifier(NSUUID::UUID().UUIDString() + "/L0/001");
  // A request that cannot join a change is dropped here, so callers must expect null.
  if (!PHPhotoLibrary::enlistInCurrentChange(request)) return nullptr;
  return request;
}

Ref<PHAssetCreationRequest> PHAssetCreationRequest::creationRequestForAssetFromImage(
    const Ref<UIImage>& image) {
  if (image == nullptr) return nullptr;
  auto bytes = image->JPEGRepresentation(0.9);
  if (!bytes) return nullptr;
  // Made only after the encoding succeeded; otherwise a failed image would leave a request without
  // content in the change.
  auto request = creationRequestForAsset();
  if (request != nullptr)
    request->addResourceWithType_data_options(PHAssetResourceTypePhoto, std::move(*bytes), {});
  return request;
}

Ref<PHAssetCreationRequest> PHAssetCreationRequest::creationRequestForAssetFromVideoAtFileURL(
    const std::string& path) {
  auto request = creationRequestForAsset();
  if (request != nullptr) {
    request->addResourceWithType_fileURL_options(PHAssetResourceTypeVideo, path, {});
  }
  return request;
}

void PHAssetCreationRequest::addResourceWithType_data_options(
    long type, ImageBytes data, const PHAssetResourceCreationOptions&) {
  type_ = type;
  data_ = std::move(data);
  // Bytes and path exclude each other: the resource added last replaces the earlier one.
  sourcePath_.clear();
}

void PHAssetCreationRequest::addResourceWithType_fileURL_options(
    long type, const std::string& fileURL, const PHAssetResourceCreationOptions& options) {
  static const std::string kScheme = "file://";
  type_ = type;
  data_.clear();
  sourcePath_ = fileURL.rfind(kScheme, 0) == 0 ? fileURL.substr(kScheme.size()) : fileURL;
  moveFile_ = options.shouldMoveFile;
}
