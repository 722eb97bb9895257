#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/graphics/VipsLibrary.h"

namespace {

std::atomic<long> gPixelCap{ImageCodec::kDefaultPixelCap};

std::optional<ImageBytes> takeBuffer(int status, void* buffer, size_t length) {
  if (status != 0 || buffer == nullptr) {
    VipsLibrary::api().g_free(buffer);
    ImageCodec::clearError();
    return std::nullopt;
  }
  auto* begin = static_cast<const std::uint8_t*>(buffer);
  ImageBytes bytes(begin, begin + length);
  VipsLibrary::api().g_free(buffer);
  return bytes;
}

}  // namespace

bool ImageCodec::start() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    const VipsLibrary* vips = VipsLibrary::load();
    // The library is the one the build compiled against (its SONAME), so the ABI check of
    // the library's own start macro has nothing to add.
    if (vips == nullptr || vips->vips_init("orvo") != 0) return;
    started = true;
    // The operation cache keys loads from memory by buffer address: a new buffer at a
    // freed one's address would be answered with the old picture.
    VipsLibrary::api().vips_cache_set_max(0);
    // Pictures are decoded side by side on the dispatch queues already. Worker threads of the
    // library's own for each decode add nothing but threads, and each thread keeps the memory
    // freed on it in an allocator arena of its own: 1,000 grid thumbnails held 217 MB on
    // 58 threads, 98 MB on 19 with one worker per decode, in the same time.
    VipsLibrary::api().vips_concurrency_set(1);
    // Decoders warn about damaged or unusual files on stderr; failures reach callers as
    // results instead.
    VipsLibrary::api().g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
        nullptr);
  });
  return started;
}

long ImageCodec::pixelCap() {
  return gPixelCap.load();
}

void ImageCodec::setPixelCap(long pixels) {
  if (pixels >= 1) gPixelCap.store(pixels);
}

VipsImageRef ImageCodec::adopt(VipsImage* image) {
  if (image == nullptr) return nullptr;
  return VipsImageRef(image, [](VipsImage* owned) { VipsLibrary::api().g_object_unref(owned); });
}

void ImageCodec::clearError() {
  VipsLibrary::api().vips_error_clear();
}

std::optional<ImageBytes> ImageCodec::encodeJPEG(VipsImage* image, double quality) {
  if (!start() || image == nullptr || !std::isfinite(quality)) return std::nullopt;
  int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  VipsImageRef opaque;
  if (VipsLibrary::api().vips_image_hasalpha(image)) {
    // JPEG has no alpha: transparent areas show white, as a page behind them would.
    VipsImage* flat = nullptr;
    double full =
        VipsLibrary::api().vips_image_get_format(image) == VIPS_FORMAT_USHORT ? 65535.0 : 255.0;
    VipsArrayDouble* white = VipsLibrary::api().vips_array_double_newv(1, full);
    int status = VipsLibrary::api().vips_flatten(image, &flat, "background", white, "max_alpha",
                                                 full, nullptr);
    VipsLibrary::api().vips_area_unref(VIPS_AREA(white));
    if (status != 0) return takeBuffer(status, nullptr, 0);
    opaque = adopt(flat);
    image = flat;
  }
  void* buffer = nullptr;
  size_t length = 0;
  // Metadata is dropped: the pixels are already upright, and location tags stay private.
  int status = VipsLibrary::api().vips_jpegsave_buffer(image, &buffer, &length, "Q", std::max(q, 1),
                                                       "strip", TRUE, nullptr);
  return takeBuffer(status, buffer, length);
}

std::optional<ImageBytes> ImageCodec::encodePNG(VipsImage* image) {
  if (!start() || image == nullptr) return std::nullopt;
  void* buffer = nullptr;
  size_t length = 0;
  int status =
      VipsLibrary::api().vips_pngsave_buffer(image, &buffer, &length, "strip", TRUE, nullptr);
  return takeBuffer(status, buffer, length);
}
