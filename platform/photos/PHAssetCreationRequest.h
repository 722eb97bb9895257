#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/objc/NSObject.h"
#include "platform/photos/PHObjectPlaceholder.h"

class UIImage;

enum PHAssetResourceType : long {
  PHAssetResourceTypePhoto = 1,
  PHAssetResourceTypeVideo = 2,
};

struct PHAssetResourceCreationOptions {
  // The file is moved into the library rather than copied.
  bool shouldMoveFile = false;
};

// A new asset made inside a library change (`performChanges:completionHandler:`): one photo
// (bytes) or one video (a file). Outside a change block the constructors answer null. The
// library writes it as device/Photos/IMG_nnnn.EXT, a name reserved exclusively, and indexes
// it in the change's transaction.
class PHAssetCreationRequest : public NSObject {
  OBJC_CLASS(PHAssetCreationRequest, NSObject);

  static Ref<PHAssetCreationRequest> creationRequestForAsset();
  // The image as JPEG (quality 0.9); null when it cannot be encoded.
  static Ref<PHAssetCreationRequest> creationRequestForAssetFromImage(const Ref<UIImage>& image);
  // Copies the video file.
  static Ref<PHAssetCreationRequest> creationRequestForAssetFromVideoAtFileURL(
      const std::string& path);

  void addResourceWithType_data_options(long type, ImageBytes data,
                                        const PHAssetResourceCreationOptions& options);
  void addResourceWithType_fileURL_options(long type, const std::string& fileURL,
                                           const PHAssetResourceCreationOptions& options);

  Ref<PHObjectPlaceholder> placeholderForCreatedAsset() const { return placeholder_; }
  std::optional<NSDate> creationDate;

  // The library's side.
  long resourceType() const { return type_; }
  const ImageBytes& data() const { return data_; }
  // A plain path (a "file://" URL is turned into one).
  const std::string& sourcePath() const { return sourcePath_; }
  bool movesFile() const { return moveFile_; }

 private:
  Ref<PHObjectPlaceholder> placeholder_;
  long type_ = 0;
  ImageBytes data_;
  std::string sourcePath_;
  bool moveFile_ = false;
};
