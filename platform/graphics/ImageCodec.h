// The image library behind the graphics stand-in (libvips): its start, the decode limit,
// and encoding of pixels to JPEG and PNG files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

typedef struct _VipsImage VipsImage;

using ImageBytes = std::vector<std::uint8_t>;
// An owned libvips image; released with the library's reference count.
using VipsImageRef = std::shared_ptr<VipsImage>;

class ImageCodec {
 public:
  // 100 megapixels: an image larger than this is never decoded at full size.
  static constexpr long kDefaultPixelCap = 100'000'000;

  // Loads and starts the library once; every other entry point calls it. False when the
  // library is missing or does not start: then no image is decoded or encoded.
  static bool start();

  static long pixelCap();
  // Values below one pixel are ignored.
  static void setPixelCap(long pixels);

  // Takes over a reference the library handed out; null stays null.
  static VipsImageRef adopt(VipsImage* image);
  // Forgets the library's pending error text after a failure that has been answered.
  static void clearError();

  // Quality 0...1 as on the device; nullopt when it is not a number or encoding fails.
  static std::optional<ImageBytes> encodeJPEG(VipsImage* image, double quality);
  static std::optional<ImageBytes> encodePNG(VipsImage* image);
};
