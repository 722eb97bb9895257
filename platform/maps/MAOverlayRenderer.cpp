/*
 * Traces an overlay's outline in view coordinates, then fills and strokes it as far as the colours
 * and line width allow. Subclasses reshape this through the path and fill hooks and leave the
 * painting as it is.
 */
#include "platform/maps/MAOverlayRenderer.h"

#include "platform/maps/MAMapView.h"

OBJC_IMPLEMENT(MAOverlayRenderer) {
  builder.method<&MAOverlayRenderer::setNeedsUpdate>("setNeedsUpdate");
}

void MAOverlayRenderer::setNeedsUpdate() {
  ++updateCount_;
  // The map is held weakly: once it is gone, or before one is set, only the counter moves.
  if (auto map = map_.lock()) map->setNeedsDisplay();
}

void MAOverlayRenderer::addPath(CGContextRef context, const MAMapView& map) const {
  if (overlay_ == nullptr) return;
  bool first = true;
  for (const auto& coordinate : overlay_->coordinates()) {
    CGPoint point = map.convertCoordinate_toPointToView(coordinate, nullptr);
    if (first) {
      CGContextMoveToPoint(context, point.x, point.y);
    } else {
      CGContextAddLineToPoint(context, point.x, point.y);
    }
    first = false;
  }
}

void MAOverlayRenderer::drawInContext(CGContextRef context, const MAMapView& map) const {
  CGContextSaveGState(context);
  // Starts from an empty path, so nothing traced earlier is painted along with this outline.
  CGContextBeginPath(context);
  addPath(context, map);
  bool fill = fills() && fillColor_ != nullptr;
  bool stroke = strokeColor_ != nullptr && lineWidth_ > 0;
  if (fill) CGContextSetFillColorWithColor(context, fillColor_);
  if (stroke) {
    CGContextSetStrokeColorWithColor(context, strokeColor_);
    CGContextSetLineWidth(context, lineWidth_);
    CGContextSetLineJoin(context, kCGLineJoinRound);
    CGContextSetLineCap(context, kCGLineCapRound);
  }
  // Painting uses up the path, so fill and stroke together have to be one call.
  if (fill && stroke) {
    CGContextDrawPath(context, kCGPathFillStroke);
  } else if (fill) {
    CGContextFillPath(context);
  } else if (stroke) {
    CGContextStrokePath(context);
  }
  CGContextRestoreGState(context);
}
