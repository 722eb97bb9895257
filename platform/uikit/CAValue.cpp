/*
 * Blends two animation values of the same kind. CAValueInterpolate visits the held type and picks
 * the matching mix overload, and the geometry overloads break down into the one for plain numbers.
 */
#include "platform/uikit/CAValue.h"

namespace {
double mix(double a, double b, double f) {
  // The fraction is not clamped, so a spring's overshoot carries through: from 10 to 20 at 1.2
  // gives 22.
  return a + (b - a) * f;
}
CGPoint mix(CGPoint a, CGPoint b, double f) {
  return {mix(a.x, b.x, f), mix(a.y, b.y, f)};
}
CGSize mix(CGSize a, CGSize b, double f) {
  return {mix(a.width, b.width, f), mix(a.height, b.height, f)};
}
CGRect mix(CGRect a, CGRect b, double f) {
  return {mix(a.origin, b.origin, f), mix(a.size, b.size, f)};
}
// Component by component, as the device does for affine transforms.
CGAffineTransform mix(const CGAffineTransform& a, const CGAffineTransform& b, double f) {
  return {mix(a.a, b.a, f), mix(a.b, b.b, f),   mix(a.c, b.c, f),
          mix(a.d, b.d, f), mix(a.tx, b.tx, f), mix(a.ty, b.ty, f)};
}
Ref<UIColor> mix(const Ref<UIColor>& a, const Ref<UIColor>& b, double f) {
  // A null colour counts as clear, so a fade from or to no colour also mixes the alpha.
  const Ref<UIColor> clear = UIColor::clearColor();
  const UIColor& x = a ? *a : *clear;
  const UIColor& y = b ? *b : *clear;
  return UIColor::colorWithRed_green_blue_alpha(
      mix(x.red(), y.red(), f), mix(x.green(), y.green(), f), mix(x.blue(), y.blue(), f),
      mix(x.alpha(), y.alpha(), f));
}
}  // namespace

CAValue CAValueInterpolate(const CAValue& from, const CAValue& to, double f) {
  // Past this test both variants hold the same alternative, which is what lets std::get below read
  // `to` without throwing.
  if (from.index() != to.index()) return f < 0.5 ? from : to;
  return std::visit(
      [&](const auto& a) -> CAValue {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return a;
        } else {
          return mix(a, std::get<T>(to), f);
        }
      },
      from);
}
