#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/NSObject.h"

// A bitmap a page keeps by id: an image in memory, backed by a resource file it can be read
// from again. The object's state changes on the main thread only; file work gets the image
// and paths it needs, taken on the main thread, and hands its results back there.
class NXBitmapObj : public NSObject {
  OBJC_CLASS(NXBitmapObj, NSObject);

 public:
  using Json = nlohmann::ordered_json;
  // Codes answered to pages.
  static constexpr long kOK = 0, kExists = 1, kNotDataURL = 9, kNotImage = 10, kNoImage = 11,
                        kEncodingFailed = 12, kNotFound = 13, kNoFile = -4, kWriteFailed = -5;

  // `path` a system path (may be empty): it, or its variant for the screen's scale, becomes the
  // resource when the file exists.
  static Ref<NXBitmapObj> bitmapWithID_name_path(std::string uuid, std::optional<std::string> name,
                                                 const std::string& path);

  const std::string& uuid() const { return uuid_; }
  const std::optional<std::string>& createId() const { return createId_; }
  // Reads the resource file when the image is not in memory (the read image counts as backed up).
  Ref<UIImage> imgObj();
  // Any new image (null too) needs a backup before it may be dropped.
  void setImgObj(Ref<UIImage> image);
  const std::string& autoLoadResPath() const { return autoLoadResPath_; }
  const std::optional<std::string>& imageType() const { return imageType_; }
  bool imgObjNeedBackup() const { return imgObjNeedBackup_; }

  // What a load from a file found (run anywhere): the code, the image, the path read and its
  // type word.
  struct Loaded {
    long code = kNoFile;
    Ref<UIImage> image;
    std::string path;
    std::optional<std::string> type;
  };
  static Loaded readFile(const std::string& path);
  // Main thread: takes what was read.
  void applyLoaded(const Loaded& loaded);
  long loadBase64Data(const std::string& text);

  struct SaveRequest {
    Ref<UIImage> image;
    std::string target;
    bool overwrite = false;
    bool png = false;
    double quality = 0.5;
    std::optional<CGRect> clip;
  };
  struct Saved {
    long code = kNoImage;
    Json result;
    std::string path;  // the file written
  };
  // Run anywhere: encodes and writes; the result for the page on success.
  static Saved saveToFile(const SaveRequest& request);
  // Main thread: an unclipped save makes the written file the resource.
  void applySaved(const SaveRequest& request, const Saved& saved);

  // Writes an image that needs a backup to `folder` first, then drops the image.
  void recycle(const std::string& folder);
  Json toJSON() const;
  // Null when the image does not encode.
  std::optional<std::string> toBase64Data();

  static std::optional<std::string> contentTypeForImageData(const ImageBytes& data);
  // "a/b.png" at scale 2 -> "a/b@2x.png"; scale 1 leaves the path.
  static std::string getRetainPath_scale(const std::string& path, long scale);
  // The temporary files recycling wrote, deleted when the bitmap goes.
  ~NXBitmapObj() override;

 private:
  std::string uuid_;
  std::optional<std::string> createId_;
  Ref<UIImage> imgObj_;
  std::string autoLoadResPath_;
  std::optional<std::string> imageType_;
  bool imgObjNeedBackup_ = false;
  std::string recycledFile_;
};
