/*
 * Strokes a polyline in short straight pieces, each in the colour found at its middle. The
 * position is first turned into a style by looking through the overlay's style starts, then into a
 * colour. With the gradient on, that colour is mixed with the next style's by how far the position
 * lies between the two starts. The stroke image goes on last, over the colours, inside the same
 * saved graphics state.
 */
#include "platform/maps/MAMultiColoredPolylineRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/maps/MAMapView.h"

namespace {

// Pieces per segment when colours blend: enough for a smooth look at map line widths.
constexpr int kBlendPieces = 16;

// Mixes each channel linearly, alpha included: t 0 gives a, t 1 gives b, and 0.2 with 0.6 at t
// 0.25 gives 0.3. The caller clamps t.
Ref<UIColor> mix(const Ref<UIColor>& a, const Ref<UIColor>& b, double t) {
  const auto at = [t](double x, double y) { return x + (y - x) * t; };
  return UIColor::colorWithRed_green_blue_alpha(at(a->red(), b->red()), at(a->green(), b->green()),
                                                at(a->blue(), b->blue()),
                                                at(a->alpha(), b->alpha()));
}

}  // namespace

OBJC_IMPLEMENT(MAMultiColoredPolylineRenderer) {}

Ref<MAMultiColoredPolylineRenderer> MAMultiColoredPolylineRenderer::initWithMultiPolyline(
    const Ref<MAMultiPolyline>& polyline) {
  // This sets the overlay on the same object, so the base-class reference it returns can be
  // dropped.
  initWithOverlay(polyline);
  return std::static_pointer_cast<MAMultiColoredPolylineRenderer>(self());
}

std::size_t MAMultiColoredPolylineRenderer::styleAt(std::size_t point) const {
  auto multi = std::dynamic_pointer_cast<MAMultiPolyline>(overlay());
  if (multi == nullptr) return 0;
  const auto& starts = multi->drawStyleIndexes();
  std::size_t style = 0;
  // The starts rise strictly, so the scan can stop at the first one past the point: with starts 0,
  // 4, 9, point 5 gives style 1. A point before the first start also gets style 0.
  for (std::size_t k = 0; k < starts.size() && starts[k] <= point; ++k) style = k;
  return style;
}

Ref<UIColor> MAMultiColoredPolylineRenderer::colorOfStyle(std::size_t style) const {
  if (strokeColors_.empty()) return strokeColor();
  // Styles beyond the colour list share its last colour: with 3 colours, style 5 takes index 2.
  return strokeColors_[std::min(style, strokeColors_.size() - 1)];
}

Ref<UIColor> MAMultiColoredPolylineRenderer::colorAt(double position) const {
  const std::size_t point = position > 0 ? std::size_t(position) : 0;
  Ref<UIColor> here = colorOfStyle(styleAt(point));
  if (!gradient_ || here == nullptr) return here;
  auto multi = std::dynamic_pointer_cast<MAMultiPolyline>(overlay());
  const auto& starts = multi != nullptr ? multi->drawStyleIndexes() : std::vector<unsigned long>{};
  const std::size_t style = styleAt(point);
  // The last style ends at the last point. The max keeps the unsigned subtraction from wrapping
  // when there are no points.
  const std::size_t end = style + 1 < starts.size()
                              ? starts[style + 1]
                              : std::max<std::size_t>(overlay()->pointCount(), 1) - 1;
  const double begin = starts.empty() ? 0 : double(starts[style]);
  Ref<UIColor> next = colorOfStyle(style + 1);
  // An empty span would divide by zero below, so it keeps its own colour.
  if (next == nullptr || !(end > begin)) return here;
  // With starts 4 and 9, position 6 mixes at 2/5 = 0.4. The clamp covers positions before the
  // first start, which would give a negative share.
  return mix(here, next, std::clamp((position - begin) / (double(end) - begin), 0.0, 1.0));
}

void MAMultiColoredPolylineRenderer::drawInContext(CGContextRef context,
                                                   const MAMapView& map) const {
  const std::vector<CGPoint> points = screenPoints(map);
  if (points.size() < 2 || !(lineWidth() > 0)) return;
  CGContextSaveGState(context);
  applyLineStyle(context);
  const int pieces = gradient_ ? kBlendPieces : 1;
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (int piece = 0; piece < pieces; ++piece) {
      const double t0 = double(piece) / pieces, t1 = double(piece + 1) / pieces;
      // The middle lies strictly inside the segment, so without a gradient the segment takes the
      // style of its starting point.
      Ref<UIColor> color = colorAt(double(i - 1) + (t0 + t1) / 2);
      if (color == nullptr) continue;
      CGContextSetStrokeColorWithColor(context, color);
      // A stroke paints its whole path in one colour, so each piece needs a path of its own.
      CGContextBeginPath(context);
      const CGPoint &a = points[i - 1], &b = points[i];
      CGContextMoveToPoint(context, a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0);
      CGContextAddLineToPoint(context, a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1);
      CGContextStrokePath(context);
    }
  }
  drawStrokeImage(context, points);
  CGContextRestoreGState(context);
}
