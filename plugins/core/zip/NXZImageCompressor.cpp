/*
 * Turns one picture file into a compressed copy and answers a code with, on success, the path,
 * pixel size and byte count. The outer step wraps the real work so that a failure at any stage can
 * be tidied up in one place. Inside, the paths are checked, the file is read, GIF is refused and
 * the bytes are decoded, changed and written; the first non-zero code ends the run. The options
 * object takes part in this: its output size and clip are settled only once the picture's size is
 * known.
 */
#include "plugins/core/zip/NXZImageCompressor.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "host/KJPathUtil.h"
#include "host/image/ImageOptionRules.h"
#include "host/image/UIImageCompress.h"
#include "host/image/ZVImageFormat.h"
#include "platform/foundation/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

using Outcome = NXZImageCompressor::Outcome;

std::optional<ImageBytes> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::error_code error;
  auto size = fs::file_size(path, error);
  // The non-throwing size query reports a missing file through `error`, so a file that cannot be
  // opened or measured gives nothing instead of an exception.
  if (!in || error) return std::nullopt;
  ImageBytes bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return std::nullopt;
  }
  return bytes;
}

// The picture's bytes are handed over, not copied: a camera picture is megabytes, and the
// reduced decode reads the same bytes.
Ref<UIImage> decode(ImageBytes bytes) {
  auto image = UIImage::imageWithData(std::move(bytes));
  // From here on the reduced picture stands in for the full one, so the output size and clip are
  // later worked out against the reduced size.
  if (image && UIImageCompress::shouldCompress(image)) {
    image = UIImageCompress::imageScaledToWidth(image, UIImageCompress::kReducedWidth);
  }
  return image;
}

std::optional<ImageBytes> encode(const Ref<UIImage>& image, const NXZCompressImgOptions& options) {
  // The quality option has no effect on PNG; it is passed on for JPEG alone.
  if (options.outputFormat() == ImageOptionRules::kFormatPNG) return image->PNGRepresentation();
  return image->JPEGRepresentation(options.outputQuality());
}

}  // namespace

Outcome NXZImageCompressor::run(const Ref<NXZCompressImgOptions>& options,
                                const Ref<MVRAppContext>& context) {
  Outcome outcome = compress(options, context);
  // A reserved name that received no picture is given back.
  if (outcome.code != 0 && options->isOutputReserved()) {
    std::error_code ignored;
    fs::remove(options->outputPath(), ignored);
  }
  return outcome;
}

Outcome NXZImageCompressor::compress(const Ref<NXZCompressImgOptions>& options,
                                     const Ref<MVRAppContext>& context) {
  Outcome checked = checkPaths(*options, context);
  if (checked.code != 0) return checked;
  auto bytes = readAll(options->inputPath());
  if (!bytes) return {-4, {}};
  // The type is taken from the bytes, so a GIF under another file extension is still refused with
  // 3.
  if (zv_imageFormat(*bytes) == ZVImageFormatGIF) return {3, {}};
  return transformAndWrite(*options, std::move(*bytes));
}

Outcome NXZImageCompressor::checkPaths(const NXZCompressImgOptions& options,
                                       const Ref<MVRAppContext>& context) {
  if (options.inputPath().empty() || options.outputPath().empty()) return {-1, {}};
  if (!KJPathUtil::isFile(options.inputPath())) return {-4, {}};
  if (!KJPathUtil::allowsWritePath_withContext(options.outputPath(), context)) return {5, {}};
  KJPathUtil::ensureDirExist(fs::path(options.outputPath()).parent_path().string());
  std::error_code error;
  // A reserved name already has its empty file on disk, so without this exemption each reserved
  // output would be answered as existing, with 1.
  if (!options.isOverwrite() && !options.isOutputReserved() &&
      fs::exists(fs::symlink_status(options.outputPath(), error))) {
    return {1, {}};
  }
  return {};
}

Outcome NXZImageCompressor::transformAndWrite(NXZCompressImgOptions& options, ImageBytes bytes) {
  auto image = decode(std::move(bytes));
  if (!image) return {-4, {}};
  image = UIImageCompress::adjustOrientationUp(image);
  if (!image) return {-99, {}};
  // The order matters: the scale is measured on the upright picture, and the clip on the picture
  // after scaling and rotation. A 400 by 300 picture turned by 90 degrees is clipped against 300
  // by 400.
  options.parseScaleSize(image->size());
  image =
      UIImageCompress::rotationWithAngle_withZoom(image, options.transform(), options.outputSize());
  if (!image) return {-99, {}};
  options.parseClipSize(image->size());
  if (!options.isClipValid()) return {9, {}};
  CGRect whole = CGRectMake(0, 0, image->size().width, image->size().height);
  if (!CGRectEqualToRect(options.clipRect(), whole)) {
    // Cut with the image's bounds; nothing left is a clip that produced no image.
    image = UIImageCompress::clipToRect(image, options.clipRect());
    if (!image) return {-99, {}};
  }
  auto data = encode(image, options);
  if (!data) return {-99, {}};
  // Replaced whole, so a failed write never leaves a damaged or lost picture behind.
  std::string_view view(reinterpret_cast<const char*>(data->data()), data->size());
  if (!AtomicFile::write(options.outputPath(), view)) return {-5, {}};
  return {0,
          {{"path", "file://" + options.outputPath()},
           {"w", image->pixelWidth()},
           {"h", image->pixelHeight()},
           {"size", data->size()}}};
}
