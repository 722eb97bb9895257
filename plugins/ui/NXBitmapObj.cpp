/*
 * Lets an image leave memory and come back from a file. `autoLoadResPath_` names the file to read
 * from, and `imgObjNeedBackup_` says that memory holds something not yet written there. File work
 * comes in pairs: a static function that touches no object state, then an apply function that
 * stores its outcome. Recycling writes an unsaved image to a temporary file before dropping it,
 * and the next `imgObj` call reads it back.
 */
#include "plugins/ui/NXBitmapObj.h"

#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "host/KJPathUtil.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(NXBitmapObj) {}

namespace {

namespace fs = std::filesystem;

bool isFile(const std::string& path) {
  std::error_code error;
  // The overload with an error code reports a failed lookup as false instead of throwing.
  return !path.empty() && fs::is_regular_file(path, error);
}

long screenScale() {
  return std::lround(UIScreen::mainScreen()->scale());
}

// The file itself, else its variant for the screen's scale; empty when neither exists.
std::string existingVariant(const std::string& path) {
  if (isFile(path)) return path;
  const std::string variant = NXBitmapObj::getRetainPath_scale(path, screenScale());
  return isFile(variant) ? variant : std::string();
}

// The view borrows the bytes, so it is valid only while `data` lives unchanged.
std::string_view bytesOf(const ImageBytes& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

Ref<NXBitmapObj> NXBitmapObj::bitmapWithID_name_path(std::string uuid,
                                                     std::optional<std::string> name,
                                                     const std::string& path) {
  auto bitmap = objc_new<NXBitmapObj>();
  bitmap->uuid_ = std::move(uuid);
  bitmap->createId_ = std::move(name);
  bitmap->autoLoadResPath_ = existingVariant(path);
  return bitmap;
}

NXBitmapObj::~NXBitmapObj() {
  std::error_code ignored;
  // A destructor must not throw, and the file may already be gone, so the error is dropped.
  if (!recycledFile_.empty()) fs::remove(recycledFile_, ignored);
}

Ref<UIImage> NXBitmapObj::imgObj() {
  // A failed read leaves the image null, and the next call tries the file again.
  if (imgObj_ == nullptr && !autoLoadResPath_.empty()) {
    imgObj_ = UIImage::imageWithContentsOfFile(autoLoadResPath_);
    imgObjNeedBackup_ = false;
  }
  return imgObj_;
}

void NXBitmapObj::setImgObj(Ref<UIImage> image) {
  imgObj_ = std::move(image);
  imgObjNeedBackup_ = true;
}

std::string NXBitmapObj::getRetainPath_scale(const std::string& path, long scale) {
  // An empty path stays empty; otherwise it would turn into a file name made of the suffix alone.
  if (scale <= 1 || path.empty()) return path;
  const fs::path file(path);
  return (file.parent_path() /
          (file.stem().string() + "@" + std::to_string(scale) + "x" + file.extension().string()))
      .string();
}

std::optional<std::string> NXBitmapObj::contentTypeForImageData(const ImageBytes& data) {
  if (data.empty()) return std::nullopt;
  // One byte decides, except for 0x52, the "R" that begins any RIFF file: there twelve bytes are
  // needed, "RIFF", four bytes of length and "WEBP".
  switch (data[0]) {
    case 0xFF:
      return "jpeg";
    case 0x89:
      return "png";
    case 0x47:
      return "gif";
    case 0x49:
    case 0x4D:
      return "tiff";
    case 0x52: {
      if (data.size() < 12) return std::nullopt;
      const std::string_view head = bytesOf(data).substr(0, 12);
      if (head.starts_with("RIFF") && head.ends_with("WEBP")) return "webp";
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

NXBitmapObj::Loaded NXBitmapObj::readFile(const std::string& path) {
  Loaded loaded;
  loaded.path = existingVariant(path);
  if (loaded.path.empty()) return loaded;
  const auto text = AtomicFile::read(loaded.path);
  // `loaded` starts with `kNoFile`, so a file that exists but cannot be read answers the same code
  // as a missing one.
  if (!text) return loaded;
  ImageBytes bytes(text->begin(), text->end());
  loaded.type = contentTypeForImageData(bytes);
  loaded.image = UIImage::imageWithData(std::move(bytes));
  loaded.code = loaded.image ? kOK : kNotImage;
  return loaded;
}

void NXBitmapObj::applyLoaded(const Loaded& loaded) {
  // Without a path nothing changes. With a path but no image only the type is taken, and the
  // earlier image and resource stay.
  if (loaded.path.empty()) return;
  imageType_ = loaded.type;
  if (loaded.image == nullptr) return;
  autoLoadResPath_ = loaded.path;
  imgObj_ = loaded.image;
  imgObjNeedBackup_ = false;
}

long NXBitmapObj::loadBase64Data(const std::string& text) {
  std::string_view data = text;
  if (data.starts_with("data:")) {
    const size_t marker = data.find(";base64,");
    if (marker == std::string_view::npos) return kNotDataURL;
    // 8 is the length of ";base64,". In "data:image/png;base64,AAAA" the marker is at 14, so 22
    // characters go and "AAAA" is left. Text without "data:" is decoded as it stands.
    data.remove_prefix(marker + 8);
  }
  const auto bytes = Base64::decode(data);
  if (!bytes) return kNotDataURL;
  auto image = UIImage::imageWithData(ImageBytes(bytes->begin(), bytes->end()));
  if (image == nullptr) return kNotImage;
  // Going through the setter marks the image as needing a backup, since no file holds it.
  setImgObj(std::move(image));
  return kOK;
}

NXBitmapObj::Saved NXBitmapObj::saveToFile(const SaveRequest& request) {
  Saved saved;
  Ref<UIImage> image = request.image;
  // `saved` still has its initial code here, `kNoImage`.
  if (image == nullptr) return saved;
  const double scale = image->scale();
  const std::string target =
      getRetainPath_scale(request.target, scale > 1 ? std::lround(scale) : 1);
  // The final name is the one checked, so an existing "@2x" file is never replaced unasked.
  if (!request.overwrite && fs::exists(target)) return {kExists, nullptr, ""};
  KJPathUtil::ensureDirExist(fs::path(target).parent_path().string());
  const CGSize size = image->size();
  Ref<UIImage> part = image;
  if (request.clip && !CGRectEqualToRect(*request.clip, CGRect{{0, 0}, size})) {
    const CGRect c = *request.clip;
    // The clip is in points and the crop in pixels: at scale 2, origin (10, 20) and size 30 by 40
    // become (20, 40) and 60 by 80.
    part = image->imageByCroppingToRect(CGRect{{c.origin.x * scale, c.origin.y * scale},
                                               {c.size.width * scale, c.size.height * scale}});
  }
  // A crop that gives no image ends as `kEncodingFailed`, like a failed encoding.
  const auto data = part == nullptr ? std::nullopt
                    : request.png   ? part->PNGRepresentation()
                                    : part->JPEGRepresentation(request.quality);
  if (!data) return {kEncodingFailed, nullptr, ""};
  if (!AtomicFile::write(target, bytesOf(*data))) return {kWriteFailed, nullptr, ""};
  saved.code = kOK;
  saved.path = target;
  saved.result = {
      {"path", "file://" + target}, {"w", size.width}, {"h", size.height}, {"size", data->size()}};
  return saved;
}

void NXBitmapObj::applySaved(const SaveRequest& request, const Saved& saved) {
  // A clipped file holds only part of the image; as the resource it would replace the whole at the
  // next read.
  if (saved.code != kOK || request.clip) return;
  autoLoadResPath_ = saved.path;
  // If another image was set while the file was being written, that one is still unsaved and keeps
  // its flag.
  if (imgObj_ == request.image) imgObjNeedBackup_ = false;
}

void NXBitmapObj::recycle(const std::string& folder) {
  if (imgObjNeedBackup_) {
    if (imgObj_ == nullptr) return;
    const auto data = imgObj_->PNGRepresentation();
    // Each early return leaves the image in memory, because dropping it without a written backup
    // would lose it.
    if (!data) return;
    const double scale = imgObj_->scale();
    std::string path =
        KJPathUtil::uniqueFileNameWithPrefix_ext_inPath_create("bitmap_", "png", folder, false);
    path = getRetainPath_scale(path, scale > 1 ? std::lround(scale) : 1);
    if (path.empty() || !AtomicFile::write(path, bytesOf(*data))) return;
    std::error_code ignored;
    // The previous temporary file is deleted only after the new one is written, so a failed write
    // keeps the old backup.
    if (!recycledFile_.empty()) fs::remove(recycledFile_, ignored);
    recycledFile_ = path;
    autoLoadResPath_ = path;
  }
  imgObj_ = nullptr;
  imgObjNeedBackup_ = false;
}

NXBitmapObj::Json NXBitmapObj::toJSON() const {
  return {{"__id__", uuid_}, {"id", createId_ ? Json(*createId_) : Json()}};
}

std::optional<std::string> NXBitmapObj::toBase64Data() {
  auto image = imgObj();
  if (image == nullptr) return std::nullopt;
  const bool png = imageType_ == "png";
  // Only the type word "png" gives PNG; other types and an unknown type are encoded as JPEG at
  // quality 0.5.
  const auto data = png ? image->PNGRepresentation() : image->JPEGRepresentation(0.5);
  if (!data) return std::nullopt;
  // The word names the bytes that follow: JPEG bytes are never labelled with another type.
  return std::string("data:image/") + (png ? "png" : "jpeg") + ";base64," +
         Base64::encode(bytesOf(*data));
}
