// Pictures the photo benchmarks write into their libraries.
#pragma once

#include <vips/vips.h>

#include <cstdint>

#include "platform/graphics/ImageCodec.h"

// A camera-like picture of the size asked (a colour ramp with noise), encoded once.
inline ImageBytes cameraPicture(int width, int height) {
  VipsImage* base = vips_image_new();
  VipsImage** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(base), 8));
  ImageBytes bytes;
  if (vips_xyz(&t[0], width, height, nullptr) == 0 &&
      vips_gaussnoise(&t[1], width, height, "mean", 128.0, "sigma", 8.0, nullptr) == 0 &&
      vips_extract_band(t[0], &t[2], 0, nullptr) == 0 &&
      vips_linear1(t[2], &t[3], 255.0 / width, 0, nullptr) == 0) {
    VipsImage* bands[] = {t[3], t[1], t[3]};
    VipsImage* joined = nullptr;
    void* data = nullptr;
    size_t length = 0;
    if (vips_bandjoin(bands, &joined, 3, nullptr) == 0 &&
        vips_cast_uchar(joined, &t[4], nullptr) == 0 &&
        vips_jpegsave_buffer(t[4], &data, &length, "Q", 85, nullptr) == 0) {
      bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
      g_free(data);
    }
    if (joined) g_object_unref(joined);
  }
  g_object_unref(base);
  return bytes;
}
