// The source pictures of the image benchmarks, made with libvips in the run.
#pragma once

#include <vips/vips.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/graphics/ImageCodec.h"

// A smooth colour field with sensor-like noise: typical of a camera picture for a codec.
// `save` writes the picture (8-bit sRGB) where the benchmark needs it; false when anything
// fails.
inline bool writeCameraLikePicture(int width, int height,
                                   const std::function<bool(VipsImage*)>& save) {
  VipsImage* base = vips_image_new();
  VipsImage** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(base), 8));
  bool ok = vips_xyz(&t[0], width, height, nullptr) == 0 &&
            vips_extract_band(t[0], &t[1], 0, nullptr) == 0 &&
            vips_extract_band(t[0], &t[2], 1, nullptr) == 0 &&
            vips_linear1(t[1], &t[3], 255.0 / width, 0, nullptr) == 0 &&
            vips_linear1(t[2], &t[4], 255.0 / height, 0, nullptr) == 0 &&
            vips_gaussnoise(&t[5], width, height, "mean", 128.0, "sigma", 12.0, nullptr) == 0;
  if (ok) {
    VipsImage* bands[] = {t[3], t[4], t[5]};
    VipsImage* joined = nullptr;
    ok = vips_bandjoin(bands, &joined, 3, nullptr) == 0 &&
         vips_cast_uchar(joined, &t[7], nullptr) == 0 && save(t[7]);
    if (joined) g_object_unref(joined);
  }
  g_object_unref(base);
  return ok;
}

inline bool writeCameraLikeJPEG(int width, int height, const std::filesystem::path& path) {
  return writeCameraLikePicture(width, height, [&](VipsImage* picture) {
    return vips_jpegsave(picture, path.c_str(), "Q", 90, nullptr) == 0;
  });
}

// The same picture encoded as JPEG in memory (empty when anything fails).
inline ImageBytes cameraPicture(int width, int height) {
  ImageBytes bytes;
  writeCameraLikePicture(width, height, [&](VipsImage* picture) {
    void* data = nullptr;
    size_t length = 0;
    if (vips_jpegsave_buffer(picture, &data, &length, "Q", 85, nullptr) != 0) return false;
    bytes.assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + length);
    g_free(data);
    return true;
  });
  return bytes;
}
