/*
 * Reduces a pair of sides to lowest terms, one method per side, both dividing by the same divisor
 * so the results form one ratio.
 */
#include "plugins/photo/editor/ZVScaleSizeModel.h"

#include <algorithm>
#include <numeric>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVScaleSizeModel) {}

namespace {

// The greatest common divisor of two sides, or 0 when one is below 1.
long long divisor(int width, int height) {
  if (std::min(width, height) < 1) return 0;
  return std::gcd(static_cast<long long>(width), static_cast<long long>(height));
}

}  // namespace

int ZVScaleSizeModel::aspectWidth_height(int width, int height) {
  const long long n = divisor(width, height);
  // 1080 by 1920 has divisor 120, so this gives 9 and the other method 16.
  return n == 0 ? width : static_cast<int>(width / n);
}

int ZVScaleSizeModel::aspectHeight_width(int width, int height) {
  const long long n = divisor(width, height);
  return n == 0 ? height : static_cast<int>(height / n);
}
