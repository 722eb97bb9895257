/*
 * Draws a polyline as one stroked path, then lays an optional image along it. Coordinates are
 * converted to view points once per drawing, and both steps use that list. The line style and the
 * image step are also there for subclasses that colour the line differently; they need to save and
 * restore the graphics state around them, as the drawing here does.
 */
#include "platform/maps/MAPolylineRenderer.h"

#include <cmath>

#include "platform/maps/MAMapView.h"

OBJC_IMPLEMENT(MAPolylineRenderer) {}

Ref<MAPolylineRenderer> MAPolylineRenderer::rendererWithPolyline(const Ref<MAPolyline>& polyline) {
  return objc_new<MAPolylineRenderer>()->initWithOverlay(polyline);
}

Ref<MAPolylineRenderer> MAPolylineRenderer::initWithOverlay(const Ref<MAOverlay>& overlay) {
  setOverlay(overlay);
  return std::static_pointer_cast<MAPolylineRenderer>(self());
}

// Asks for a redraw itself, unlike the join, cap and dash setters, which only store their value.
void MAPolylineRenderer::setStrokeImage(Ref<UIImage> image) {
  strokeImage_ = std::move(image);
  setNeedsUpdate();
}

void MAPolylineRenderer::applyLineStyle(CGContextRef context) const {
  static const CGLineJoin joins[] = {kCGLineJoinBevel, kCGLineJoinMiter, kCGLineJoinRound};
  static const CGLineCap caps[] = {kCGLineCapButt, kCGLineCapSquare, kCGLineCapRound};
  CGContextSetLineWidth(context, lineWidth());
  // A type outside 0 to 2 falls back to entry 2, round, instead of reading past the table; caps do
  // the same.
  CGContextSetLineJoin(context, joins[lineJoinType_ >= 0 && lineJoinType_ < 3 ? lineJoinType_ : 2]);
  CGContextSetLineCap(context, caps[lineCapType_ >= 0 && lineCapType_ < 3 ? lineCapType_ : 2]);
  if (lineDashType_ == kMALineDashTypeSquare) {
    // Dashes and gaps grow with the line: a width of 4 gives 8 on and 8 off.
    const double lengths[] = {lineWidth() * 2, lineWidth() * 2};
    CGContextSetLineDash(context, 0, lengths, 2);
  } else if (lineDashType_ == kMALineDashTypeDot) {
    const double lengths[] = {0.01, lineWidth() * 2};
    // Replaces the cap chosen above: a dash of 0.01 shows as a dot only because round caps extend
    // it to a circle as wide as the line.
    CGContextSetLineCap(context, kCGLineCapRound);
    CGContextSetLineDash(context, 0, lengths, 2);
  }
}

std::vector<CGPoint> MAPolylineRenderer::screenPoints(const MAMapView& map) const {
  std::vector<CGPoint> points;
  if (overlay() == nullptr) return points;
  for (const auto& coordinate : overlay()->coordinates()) {
    points.push_back(map.convertCoordinate_toPointToView(coordinate, nullptr));
  }
  return points;
}

void MAPolylineRenderer::drawInContext(CGContextRef context, const MAMapView& map) const {
  const std::vector<CGPoint> points = screenPoints(map);
  // Written as a negated comparison so that a NaN width is turned away too.
  if (points.size() < 2 || !(lineWidth() > 0)) return;
  CGContextSaveGState(context);
  // Without a stroke colour the line is skipped, but the image is still drawn.
  if (strokeColor() != nullptr) {
    applyLineStyle(context);
    CGContextSetStrokeColorWithColor(context, strokeColor());
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) {
      CGContextAddLineToPoint(context, points[i].x, points[i].y);
    }
    CGContextStrokePath(context);
  }
  drawStrokeImage(context, points);
  CGContextRestoreGState(context);
}

void MAPolylineRenderer::drawStrokeImage(CGContextRef context,
                                         const std::vector<CGPoint>& points) const {
  if (strokeImage_ == nullptr) return;
  const CGSize size = strokeImage_->size();
  // The height is a divisor below, so an empty image has to stop here.
  if (!(size.width > 0) || !(size.height > 0)) return;
  // The image is scaled to the line's width and repeated along it, its top pointing ahead.
  const double height = lineWidth();
  const double width = size.width * height / size.height;
  // The floor of 1 bounds the number of images on very thin lines.
  const double step = std::max(width * 2, 1.0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double dx = points[i].x - points[i - 1].x;
    const double dy = points[i].y - points[i - 1].y;
    const double length = std::hypot(dx, dy);
    // An unturned image points up, so a quarter turn is added: a segment heading right has atan2 0
    // and turns the image by 90 degrees.
    const double angle = std::atan2(dy, dx) + M_PI / 2;
    // With a step of 24, a segment of length 60 gets images at 12 and 36, and one of length 10
    // gets none. A zero-length segment never enters the loop, so the divisions by length hold.
    for (double at = step / 2; at < length; at += step) {
      // Saved for each image so that shifts and turns don't add up from one to the next.
      CGContextSaveGState(context);
      CGContextTranslateCTM(context, points[i - 1].x + dx * at / length,
                            points[i - 1].y + dy * at / length);
      CGContextRotateCTM(context, angle);
      CGContextDrawImage(context, CGRectMake(-height / 2, -width / 2, height, width), strokeImage_);
      CGContextRestoreGState(context);
    }
  }
}
