/*
 * Copies pixels between libvips pictures and Cairo image surfaces, converting between straight and
 * premultiplied alpha on the way. Towards Cairo, a picture is first brought to 8-bit sRGB with
 * alpha, written to memory and packed into a new surface. The other way, the surface is flushed
 * and unpacked into a buffer that the new picture frees when it closes. Failures come back as
 * null.
 */
#include "platform/graphics/CairoPixels.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/graphics/DrawingLibrary.h"
#include "platform/graphics/VipsLibrary.h"

namespace {

// Cairo reports a failed creation through the status of the surface it returns, not through a null
// pointer, so the status decides. On success the shared pointer's deleter gives up the one
// reference.
CairoSurfaceRef own(cairo_surface_t* surface) {
  if (DrawingLibrary::api().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    DrawingLibrary::api().cairo_surface_destroy(surface);
    return nullptr;
  }
  return CairoSurfaceRef(
      surface, [](cairo_surface_t* owned) { DrawingLibrary::api().cairo_surface_destroy(owned); });
}

// Eight-bit sRGB with an alpha band, whatever the decoder produced.
VipsImageRef asRGBA(const VipsImageRef& image) {
  // Errors are left in libvips here; surfaceOfImage clears them when it sees null.
  VipsImage* in = image.get();
  VipsImageRef srgb = image;
  VipsImage* out = nullptr;
  if (VipsLibrary::api().vips_image_get_interpretation(in) != VIPS_INTERPRETATION_sRGB ||
      VipsLibrary::api().vips_image_get_format(in) != VIPS_FORMAT_UCHAR) {
    if (VipsLibrary::api().vips_colourspace(in, &out, VIPS_INTERPRETATION_sRGB, nullptr) != 0)
      return nullptr;
    srgb = ImageCodec::adopt(out);
    // The colour conversion does not guarantee 8-bit samples, so the cast follows as a step of its
    // own.
    if (VipsLibrary::api().vips_cast_uchar(srgb.get(), &out, nullptr) != 0) return nullptr;
    srgb = ImageCodec::adopt(out);
  }
  if (VipsLibrary::api().vips_image_get_bands(srgb.get()) == 4) return srgb;
  if (VipsLibrary::api().vips_image_get_bands(srgb.get()) != 3) return nullptr;
  // Three bands have no alpha, so an opaque 255 is added; band counts other than 3 and 4 are
  // refused.
  if (VipsLibrary::api().vips_bandjoin_const1(srgb.get(), &out, 255, nullptr) != 0) return nullptr;
  return ImageCodec::adopt(out);
}

// Premultiplied native-endian ARGB32 rows to straight RGB (`opaque`) or RGBA bytes.
void unpremultiply(const unsigned char* data, int stride, int width, int height, bool opaque,
                   std::uint8_t* o) {
  // Rows are found by stride, since Cairo may pad them, while the output is packed without gaps.
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const std::uint32_t a = p >> 24;
      // Opaque pixels, nearly all of a snapshot, need no division to undo the premultiply.
      auto straight = [a](std::uint32_t v) {
        // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16,320 + 64) / 128 = 128. Alpha 0
        // is answered separately to avoid dividing by zero.
        return a == 255 ? v : a == 0 ? 0 : (v * 255 + a / 2) / a;
      };
      *o++ = static_cast<std::uint8_t>(straight((p >> 16) & 0xff));
      *o++ = static_cast<std::uint8_t>(straight((p >> 8) & 0xff));
      *o++ = static_cast<std::uint8_t>(straight(p & 0xff));
      if (!opaque) *o++ = static_cast<std::uint8_t>(a);
    }
  }
}

void freeBuffer(VipsImage*, gpointer buffer) {
  VipsLibrary::api().g_free(buffer);
}

}  // namespace

CairoSurfaceRef CairoPixels::newSurface(int width, int height) {
  // The library is loaded before the first use of its table, because `api` ends the process when
  // it is missing.
  if (width <= 0 || height <= 0 || DrawingLibrary::load() == nullptr) return nullptr;
  return own(DrawingLibrary::api().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

CairoSurfaceRef CairoPixels::surfaceOfImage(const VipsImageRef& image) {
  if (!image) return nullptr;
  VipsImageRef rgba = asRGBA(image);
  size_t length = 0;
  // Computes the whole picture into a packed RGBA buffer that must be released with g_free.
  void* memory =
      rgba ? VipsLibrary::api().vips_image_write_to_memory(rgba.get(), &length) : nullptr;
  if (memory == nullptr) {
    ImageCodec::clearError();
    return nullptr;
  }
  const int width = VipsLibrary::api().vips_image_get_width(rgba.get());
  const int height = VipsLibrary::api().vips_image_get_height(rgba.get());
  CairoSurfaceRef surface = newSurface(width, height);
  if (surface) {
    const auto* in = static_cast<const std::uint8_t*>(memory);
    unsigned char* data = DrawingLibrary::api().cairo_image_surface_get_data(surface.get());
    const int stride = DrawingLibrary::api().cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < width; ++x, in += 4) {
        const std::uint32_t a = in[3];
        // Adding 127 rounds to nearest, and 255 maps exactly to the alpha: 200 at alpha 128 gives
        // 25,727 / 255, so 100.
        auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
        row[x] = a << 24 | pre(in[0]) << 16 | pre(in[1]) << 8 | pre(in[2]);
      }
    }
    // Cairo has to be told that the pixels were changed directly, or it may go on using what it
    // had cached.
    DrawingLibrary::api().cairo_surface_mark_dirty(surface.get());
  }
  // Reached with or without a surface, so the buffer is also released when newSurface fails.
  VipsLibrary::api().g_free(memory);
  return surface;
}

VipsImageRef CairoPixels::imageOfSurface(cairo_surface_t* surface, bool opaque) {
  if (surface == nullptr ||
      DrawingLibrary::api().cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  // Finishes pending drawing so that the memory read below holds it.
  DrawingLibrary::api().cairo_surface_flush(surface);
  const int width = DrawingLibrary::api().cairo_image_surface_get_width(surface);
  const int height = DrawingLibrary::api().cairo_image_surface_get_height(surface);
  const int stride = DrawingLibrary::api().cairo_image_surface_get_stride(surface);
  const unsigned char* data = DrawingLibrary::api().cairo_image_surface_get_data(surface);
  if (data == nullptr || width <= 0 || height <= 0) return nullptr;
  if (!ImageCodec::start()) return nullptr;
  const int bands = opaque ? 3 : 4;
  // Widened before multiplying, so a large picture does not overflow int.
  const size_t length = static_cast<size_t>(width) * height * bands;
  // Written straight into memory the picture owns: no copy of a picture's worth afterwards.
  auto* out = static_cast<std::uint8_t*>(VipsLibrary::api().g_try_malloc(length));
  if (out == nullptr) return nullptr;
  unpremultiply(data, stride, width, height, opaque, out);
  // libvips uses the buffer in place without copying it. Until the signal below is connected
  // nothing else frees it, hence the explicit g_free on failure.
  VipsImage* image = VipsLibrary::api().vips_image_new_from_memory(out, length, width, height,
                                                                   bands, VIPS_FORMAT_UCHAR);
  if (image == nullptr) {
    VipsLibrary::api().g_free(out);
    ImageCodec::clearError();
    return nullptr;
  }
  // From here the picture's closing frees the buffer, so it must not be freed by hand any more.
  VipsLibrary::api().g_signal_connect_data(image, "postclose", G_CALLBACK(freeBuffer), out, nullptr,
                                           GConnectFlags(0));
  // With this tag and 8-bit samples, asRGBA can skip the colour conversion if the picture goes
  // back to Cairo.
  image->Type = VIPS_INTERPRETATION_sRGB;
  return ImageCodec::adopt(image);
}
