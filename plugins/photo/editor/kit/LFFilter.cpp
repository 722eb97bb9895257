/*
 * Recolours a picture by running each pixel through a fixed 3 by 4 matrix chosen by filter type.
 * The type is a direct index into the table, which supplies both the matrix and the name, so
 * reordering the table changes what a stored type number means.
 */
#include "plugins/photo/editor/kit/LFFilter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "plugins/photo/editor/kit/LFPixelBuffer.h"

namespace {

// Rows red, green, blue: the weights of red, green and blue, then an offset (0...255).
using Matrix = std::array<std::array<double, 4>, 3>;

struct Filter {
  const char* name;
  Matrix matrix;
};

// Entry 0 is the identity and has no name; it keeps the table index equal to the type, while apply
// returns before using it.
constexpr std::array<Filter, LFFilter::kCount> kFilters{{
    {"", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}}},
    {"Mono", {{{0.299, 0.587, 0.114, 0}, {0.299, 0.587, 0.114, 0}, {0.299, 0.587, 0.114, 0}}}},
    {"Tonal", {{{0.35, 0.55, 0.1, 10}, {0.35, 0.55, 0.1, 10}, {0.35, 0.55, 0.1, 10}}}},
    {"Noir", {{{0.45, 0.75, 0.15, -40}, {0.45, 0.75, 0.15, -40}, {0.45, 0.75, 0.15, -40}}}},
    {"Fade", {{{0.8, 0.1, 0.1, 30}, {0.1, 0.8, 0.1, 30}, {0.1, 0.1, 0.8, 30}}}},
    {"Chrome", {{{1.2, -0.1, -0.1, 0}, {-0.1, 1.2, -0.1, 0}, {-0.1, -0.1, 1.2, 0}}}},
    {"Process", {{{1.1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.8, 20}}}},
    {"Transfer", {{{0.9, 0, 0, 20}, {0, 0.95, 0, 10}, {0, 0, 1.1, 0}}}},
    {"Instant", {{{1.05, 0.05, 0, 10}, {0, 1, 0.05, 10}, {0, 0.05, 0.9, 0}}}},
    {"Sepia", {{{0.393, 0.769, 0.189, 0}, {0.349, 0.686, 0.168, 0}, {0.272, 0.534, 0.131, 0}}}},
    {"Warm", {{{1.1, 0, 0, 10}, {0, 1.05, 0, 5}, {0, 0, 0.9, 0}}}},
    {"Cool", {{{0.9, 0, 0, 0}, {0, 1.0, 0, 5}, {0, 0, 1.1, 15}}}},
    {"Invert", {{{-1, 0, 0, 255}, {0, -1, 0, 255}, {0, 0, -1, 255}}}},
}};

std::uint8_t clampByte(double value) {
  // Results may leave the byte range, so they are rounded and then clamped: -40 becomes 0 and
  // 344.5 becomes 255. A bare cast would wrap or be undefined.
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

Ref<UIImage> LFFilter::apply(const Ref<UIImage>& image, int type) {
  if (image == nullptr || type <= 0 || type >= kCount) return image;
  LFPixelBuffer buffer = LFPixelBuffer::of(image);
  if (buffer.empty() || buffer.bands < 3) return nullptr;
  const Matrix& m = kFilters[static_cast<std::size_t>(type)].matrix;
  for (int y = 0; y < buffer.height; ++y) {
    for (int x = 0; x < buffer.width; ++x) {
      std::uint8_t* p = buffer.at(x, y);
      // The three inputs are copied first because the loop overwrites them in place; otherwise
      // green would be computed from the new red. White under Sepia gives 344.5, 306.8 and 238.9,
      // stored as 255, 255 and 239. A fourth band, if there is one, is left alone.
      const double r = p[0];
      const double g = p[1];
      const double b = p[2];
      for (int row = 0; row < 3; ++row) {
        const auto& w = m[static_cast<std::size_t>(row)];
        p[row] = clampByte(w[0] * r + w[1] * g + w[2] * b + w[3]);
      }
    }
  }
  return buffer.image(image->scale());
}

std::string LFFilter::name(int type) {
  if (type < 0 || type >= kCount) return "";
  return kFilters[static_cast<std::size_t>(type)].name;
}
