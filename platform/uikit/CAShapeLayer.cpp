/*
 * Paints a vector path into a graphics context using the layer's colours, line style and shadow.
 * The shadow is the same path drawn first at an offset, so the real drawing covers it. Both passes
 * go through drawPath, and the context's state is saved and restored around them.
 */
#include "platform/uikit/CAShapeLayer.h"

#include <cmath>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(CAShapeLayer) {}

// A refused width keeps the previous one instead of falling back to a default.
void CAShapeLayer::setLineWidth(double width) {
  if (std::isfinite(width) && width >= 0) lineWidth_ = width;
}

void CAShapeLayer::setLineCap(const std::string& cap) {
  if (cap == kCALineCapButt || cap == kCALineCapRound || cap == kCALineCapSquare) lineCap_ = cap;
}

void CAShapeLayer::drawInContext(CGContextRef context) {
  if (context == nullptr || path_ == nullptr || path_->isEmpty()) return;
  CGContextSaveGState(context);
  CGContextSetLineWidth(context, lineWidth_);
  CGContextSetLineCap(context, lineCap_ == kCALineCapRound    ? kCGLineCapRound
                               : lineCap_ == kCALineCapSquare ? kCGLineCapSquare
                                                              : kCGLineCapButt);
  const State& look = state();
  if (look.shadowOpacity > 0 && look.shadowColor != nullptr) {
    CGContextTranslateCTM(context, look.shadowOffset.width, look.shadowOffset.height);
    // The shadow follows the shape's parts: without a fill, only the outline casts one.
    drawPath(context, fillColor_ ? look.shadowColor : nullptr,
             strokeColor_ ? look.shadowColor : nullptr, look.shadowOpacity);
    // Undoes the offset so that the path itself lands in its own place.
    CGContextTranslateCTM(context, -look.shadowOffset.width, -look.shadowOffset.height);
  }
  drawPath(context, fillColor_, strokeColor_, 1);
  CGContextRestoreGState(context);
}

void CAShapeLayer::drawPath(CGContextRef context, const Ref<UIColor>& fill,
                            const Ref<UIColor>& stroke, double alpha) {
  // Set on every pass, so the shadow's opacity does not carry over to the path.
  CGContextSetAlpha(context, alpha);
  if (fill != nullptr) {
    CGContextSetFillColorWithColor(context, fill);
    path_->addToContext(context);
    CGContextFillPath(context);
  }
  if (stroke != nullptr && lineWidth_ > 0) {
    CGContextSetStrokeColorWithColor(context, stroke);
    // Filling uses up the context's current path, so it is added again for the stroke.
    path_->addToContext(context);
    CGContextStrokePath(context);
  }
}
