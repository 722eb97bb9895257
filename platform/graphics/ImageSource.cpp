/*
 * Identifies encoded bytes and keeps them with the facts from their header. `open` asks the
 * library which loader would take the bytes, accepts only listed loaders, then opens the image
 * just far enough to read size and orientation. The object is const once returned, and its stored
 * size feeds the estimate that the decode limit is checked against.
 */
#include "platform/graphics/ImageSource.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/graphics/VipsLibrary.h"

namespace {

// By the loader's class name, so that no other loader ever parses the bytes.
std::optional<ImageFormat> formatOfLoader(std::string_view loader) {
  // PNG and GIF appear twice because the library has two possible loaders for each, depending on
  // how it was built.
  static const std::pair<std::string_view, ImageFormat> kLoaders[] = {
      {"VipsForeignLoadJpegBuffer", ImageFormat::JPEG},
      {"VipsForeignLoadPngBuffer", ImageFormat::PNG},
      {"VipsForeignLoadSpngBuffer", ImageFormat::PNG},
      {"VipsForeignLoadNsgifBuffer", ImageFormat::GIF},
      {"VipsForeignLoadGifBuffer", ImageFormat::GIF},
      {"VipsForeignLoadWebpBuffer", ImageFormat::WebP},
      {"VipsForeignLoadHeifBuffer", ImageFormat::HEIF},
  };
  for (const auto& [name, format] : kLoaders) {
    if (loader == name) return format;
  }
  return std::nullopt;
}

// The block factor JPEG and WebP decoders apply; mirrors the library's own choice, which
// keeps at least a factor of two for the final resampling.
int blockShrink(double factor) {
  // A factor of 10 gives 4 and leaves 2.5 for the resampling; at 16 the block factor reaches its
  // highest value, 8.
  if (factor >= 16) return 8;
  if (factor >= 8) return 4;
  if (factor >= 4) return 2;
  return 1;
}

}  // namespace

std::shared_ptr<const ImageSource> ImageSource::open(ImageBytes bytes) {
  if (!ImageCodec::start() || bytes.empty()) return nullptr;
  const char* loader = VipsLibrary::api().vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  if (loader == nullptr) {
    ImageCodec::clearError();
    return nullptr;
  }
  std::optional<ImageFormat> format = formatOfLoader(loader);
  // The library did find a loader, so there is no error text to clear.
  if (!format) return nullptr;
  VipsImageRef header = ImageCodec::adopt(VipsLibrary::api().vips_image_new_from_buffer(
      bytes.data(), bytes.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!header) {
    ImageCodec::clearError();
    return nullptr;
  }
  auto source = std::make_shared<ImageSource>();
  source->format_ = *format;
  source->width_ = VipsLibrary::api().vips_image_get_width(header.get());
  source->height_ = VipsLibrary::api().vips_image_get_height(header.get());
  source->orientation_ =
      std::clamp(VipsLibrary::api().vips_image_get_orientation(header.get()), 1, 8);
  // The header image reads from the buffer of `bytes`, so it is released before the bytes change
  // owner.
  header.reset();
  source->bytes_ = std::move(bytes);
  return source;
}

bool ImageSource::shrinksOnLoad() const {
  return format_ == ImageFormat::JPEG || format_ == ImageFormat::WebP;
}

long ImageSource::decodedPixelsFor(int width, int height) const {
  if (!shrinksOnLoad() || width <= 0 || height <= 0) return pixelCount();
  // The smaller ratio decides, so neither side is decoded below the requested size. For 8000 x
  // 6000 at 1000 x 750 the factor is 8 and the block factor 4, giving 2000 x 1500, or 3,000,000
  // pixels.
  double factor =
      std::min(static_cast<double>(width_) / width, static_cast<double>(height_) / height);
  long shrink = blockShrink(factor);
  // Each side rounds up, as a partial block still yields a pixel: 8001 / 4 counts as 2001.
  return ((width_ + shrink - 1) / shrink) * static_cast<long>((height_ + shrink - 1) / shrink);
}
