// Small pictures made in the test itself: a left half of one colour and a right half of
// another, so that orientation, rotation and cropping show in which colour lands where.
#pragma once

#include <vips/vips.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics/ImageCodec.h"

namespace fixtures {

using Rgb = std::array<int, 3>;
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};

inline VipsImageRef halves(int width, int height, Rgb left = kRed, Rgb right = kBlue) {
  ImageCodec::start();
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb& colour = x < width / 2 ? left : right;
      for (int band = 0; band < 3; ++band) {
        rgb[(static_cast<size_t>(y) * width + x) * 3 + band] =
            static_cast<std::uint8_t>(colour[band]);
      }
    }
  }
  return ImageCodec::adopt(
      vips_image_new_from_memory_copy(rgb.data(), rgb.size(), width, height, 3, VIPS_FORMAT_UCHAR));
}

// suffix: ".png", ".jpg", ".gif", ".webp", ".heic", ".tif" ...
inline ImageBytes encoded(const VipsImageRef& image, const std::string& suffix) {
  void* buffer = nullptr;
  size_t length = 0;
  if (vips_image_write_to_buffer(image.get(), suffix.c_str(), &buffer, &length, nullptr) != 0) {
    return {};
  }
  auto* begin = static_cast<std::uint8_t*>(buffer);
  ImageBytes bytes(begin, begin + length);
  g_free(buffer);
  return bytes;
}

inline ImageBytes halvesFile(int width, int height, const std::string& suffix) {
  return encoded(halves(width, height), suffix);
}

inline Rgb pixelAt(const VipsImageRef& image, int x, int y) {
  double* values = nullptr;
  int count = 0;
  Rgb rgb{-1, -1, -1};
  if (!image || vips_getpoint(image.get(), &values, &count, x, y, nullptr) != 0) return rgb;
  for (int band = 0; band < 3 && band < count; ++band) rgb[band] = static_cast<int>(values[band]);
  g_free(values);
  return rgb;
}

// JPEG and the lossy formats move colours a little.
inline bool near(const Rgb& a, const Rgb& b, int tolerance = 40) {
  for (int band = 0; band < 3; ++band) {
    if (std::abs(a[band] - b[band]) > tolerance) return false;
  }
  return true;
}

inline std::string fixturePath(const std::string& name) {
  const char* root = std::getenv("ORVO_FIXTURES");
  return std::string(root ? root : "tests/fixtures") + "/" + name;
}

inline ImageBytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ImageBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline ImageBytes fileBytes(const std::string& name) {
  return readBytes(fixturePath(name));
}

}  // namespace fixtures
