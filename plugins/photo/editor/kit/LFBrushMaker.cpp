/*
 * Turns a picture into a brush image: it looks in the shared cache, and on a miss scales the
 * picture to the canvas, filters the pixels in place and stores the result. Each filter works band
 * by band with integer averages, rounding down. The cache key is built from the same rounded
 * canvas sides that set the brush's pixel size.
 */
#include "plugins/photo/editor/kit/LFBrushMaker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plugins/photo/editor/kit/LFBrushCache.h"
#include "plugins/photo/editor/kit/LFPixelBuffer.h"

namespace {

void blocks(LFPixelBuffer& b, int side) {
  for (int y0 = 0; y0 < b.height; y0 += side) {
    for (int x0 = 0; x0 < b.width; x0 += side) {
      const int x1 = std::min(x0 + side, b.width);
      const int y1 = std::min(y0 + side, b.height);
      for (int band = 0; band < b.bands; ++band) {
        long sum = 0;
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) sum += b.at(x, y)[band];
        }
        // Divides by the pixels really covered, since blocks at the right and bottom edges may be
        // cut short: with a width of 100 and side 15, the last block spans only 90 to 99.
        const auto mean = static_cast<std::uint8_t>(sum / ((x1 - x0) * (y1 - y0)));
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) b.at(x, y)[band] = mean;
        }
      }
    }
  }
}

// A running box average along one axis, `radius` on each side.
void boxPass(LFPixelBuffer& b, int radius, bool horizontal) {
  const int length = horizontal ? b.width : b.height;
  const int lines = horizontal ? b.height : b.width;
  // Holds an untouched copy of the current row or column; averaging straight from the buffer would
  // mix already blurred pixels into the next ones.
  std::vector<std::uint8_t> line(static_cast<std::size_t>(length) * b.bands);
  for (int l = 0; l < lines; ++l) {
    auto px = [&](int i) { return horizontal ? b.at(i, l) : b.at(l, i); };
    for (int i = 0; i < length; ++i) {
      std::copy(px(i), px(i) + b.bands, line.begin() + static_cast<long>(i) * b.bands);
    }
    for (int i = 0; i < length; ++i) {
      // The window shrinks at the ends instead of reading outside the line: at i = 0 with radius 5
      // it covers pixels 0 to 5 and divides by 6, against 11 in the middle.
      const int from = std::max(0, i - radius);
      const int to = std::min(length - 1, i + radius);
      for (int band = 0; band < b.bands; ++band) {
        long sum = 0;
        for (int j = from; j <= to; ++j) sum += line[static_cast<std::size_t>(j) * b.bands + band];
        px(i)[band] = static_cast<std::uint8_t>(sum / (to - from + 1));
      }
    }
  }
}

}  // namespace

// Kind 0 on a 375 by 500 canvas gives "0:375x500". The picture is not part of the key, so the
// cache must be cleared before another picture is used.
std::string LFBrushMaker::cacheKey(int kind, CGSize canvas) {
  return std::to_string(kind) + ":" + std::to_string(std::lround(canvas.width)) + "x" +
         std::to_string(std::lround(canvas.height));
}

Ref<UIImage> LFBrushMaker::brush(const Ref<UIImage>& picture, CGSize canvas, int kind) {
  const std::string key = cacheKey(kind, canvas);
  if (Ref<UIImage> cached = LFBrushCache::share().objectForKey(key)) return cached;
  const long width = std::lround(canvas.width);
  const long height = std::lround(canvas.height);
  if (picture == nullptr || width < 1 || height < 1) return nullptr;
  Ref<UIImage> small = picture->imageByScalingToPixelSize(width, height);
  LFPixelBuffer buffer = LFPixelBuffer::of(small);
  if (buffer.empty()) return nullptr;
  switch (kind) {
    case kMosaic:
      blocks(buffer, kMosaicScale);
      break;
    case kBlurry:
      // The second pass averages the first one's output, so together they blur over an 11 by 11
      // square.
      boxPass(buffer, kBlurRadius, true);
      boxPass(buffer, kBlurRadius, false);
      break;
    // Any other kind gets the horizontal pass alone, over up to 31 pixels.
    default:
      boxPass(buffer, kMosaicScale, true);
      break;
  }
  Ref<UIImage> made = buffer.image();
  LFBrushCache::share().setObject_forKey(made, key);
  return made;
}
