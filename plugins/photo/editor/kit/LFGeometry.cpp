/*
 * Collects the geometry helpers: fitting and comparing rectangles, quarter turns, and conversion
 * to and from JSON arrays. The readers do not fail on bad input but return the caller's fallback,
 * and they read numbers in the same order as the matching writers emit them, so the two sides must
 * change together.
 */
#include "plugins/photo/editor/kit/LFGeometry.h"

#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace lf {

namespace {

using Json = nlohmann::ordered_json;

// Accepts an array of exactly N finite numbers. One bad element rejects the whole array, so
// callers never get a half-read value.
template <std::size_t N>
std::optional<std::array<double, N>> numbers(const Json& value) {
  if (!value.is_array() || value.size() != N) return std::nullopt;
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    if (!value[i].is_number()) return std::nullopt;
    out[i] = value[i].get<double>();
    if (!std::isfinite(out[i])) return std::nullopt;
  }
  return out;
}

}  // namespace

CGRect fitRect(CGSize size, CGRect rect) {
  if (size.width <= 0 || size.height <= 0 || rect.size.width <= 0 || rect.size.height <= 0) {
    return CGRectZero;
  }
  // The smaller ratio makes both sides fit, and small content is enlarged too. A size of 400 x 300
  // in a 100 x 100 rectangle at the origin scales by 0.25 to 100 x 75 and is centred at (0, 12.5).
  const double scale = std::min(rect.size.width / size.width, rect.size.height / size.height);
  const CGSize fitted{size.width * scale, size.height * scale};
  return {{rect.origin.x + (rect.size.width - fitted.width) / 2,
           rect.origin.y + (rect.size.height - fitted.height) / 2},
          fitted};
}

double round5(double value) {
  return std::round(value * 100000) / 100000;
}

bool equalRect5(CGRect a, CGRect b) {
  // Rounding both sides to five decimals hides the tiny errors left by floating-point arithmetic:
  // 0.1 + 0.2 equals 0.3 here.
  return round5(a.origin.x) == round5(b.origin.x) && round5(a.origin.y) == round5(b.origin.y) &&
         round5(a.size.width) == round5(b.size.width) &&
         round5(a.size.height) == round5(b.size.height);
}

double quarterTurnRadians(long degrees) {
  switch (degrees) {
    case 90:
    case -90:
    case 180:
    case -180:
    case 270:
    case -270:
      // The sign is kept, so -90 gives about -1.571. Angles outside the list, 360 and 45 among
      // them, give 0.
      return static_cast<double>(degrees) * std::numbers::pi / 180;
    default:
      return 0;
  }
}

CGSize turnedSize(CGSize size, CGAffineTransform transform) {
  // For a pure rotation b is the sine of the angle: 1 or -1 at a quarter turn, where the sides
  // swap, and 0 at none or a half turn. Rounding absorbs the error in the sine; a transform that
  // also scales would defeat the test.
  if (std::abs(std::round(transform.b)) == 1) return {size.height, size.width};
  return size;
}

Json jsonRect(CGRect rect) {
  return Json::array({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

Json jsonSize(CGSize size) {
  return Json::array({size.width, size.height});
}

Json jsonPoint(CGPoint point) {
  return Json::array({point.x, point.y});
}

Json jsonTransform(CGAffineTransform t) {
  return Json::array({t.a, t.b, t.c, t.d, t.tx, t.ty});
}

CGRect rectFromJson(const Json& value, CGRect fallback) {
  auto n = numbers<4>(value);
  return n ? CGRect{{(*n)[0], (*n)[1]}, {(*n)[2], (*n)[3]}} : fallback;
}

CGSize sizeFromJson(const Json& value, CGSize fallback) {
  auto n = numbers<2>(value);
  return n ? CGSize{(*n)[0], (*n)[1]} : fallback;
}

CGPoint pointFromJson(const Json& value, CGPoint fallback) {
  auto n = numbers<2>(value);
  return n ? CGPoint{(*n)[0], (*n)[1]} : fallback;
}

CGAffineTransform transformFromJson(const Json& value, CGAffineTransform fallback) {
  auto n = numbers<6>(value);
  return n ? CGAffineTransform{(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]} : fallback;
}

double numberFromJson(const Json& value, double fallback) {
  if (!value.is_number()) return fallback;
  const double v = value.get<double>();
  return std::isfinite(v) ? v : fallback;
}

}  // namespace lf
