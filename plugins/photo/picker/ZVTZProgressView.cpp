/*
 * Draws the download ring: setProgress stores a bounded fraction and asks for a redraw, and
 * drawRect turns that fraction into an arc which the shape layer strokes.
 */
#include "plugins/photo/picker/ZVTZProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZProgressView) {}

Ref<NSObject> ZVTZProgressView::init() {
  UIView::init();
  setBackgroundColor(UIColor::clearColor());
  progressLayer_ = objc_new<CAShapeLayer>();
  progressLayer_->setFillColor(UIColor::clearColor());
  progressLayer_->setStrokeColor(UIColor::whiteColor());
  progressLayer_->setOpacity(1);
  progressLayer_->setLineCap(kCALineCapRound);
  progressLayer_->setLineWidth(5);
  progressLayer_->setShadowColor(UIColor::blackColor());
  progressLayer_->setShadowOffset({1, 1});
  progressLayer_->setShadowOpacity(0.5);
  progressLayer_->setShadowRadius(2);
  return shared_from_this();
}

void ZVTZProgressView::setProgress(double progress) {
  // Values outside the range are clamped, so 1.3 becomes 1, while NaN and both infinities become
  // 0.
  progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0;
  setNeedsDisplay();
}

// The layer takes the bounds and the arc's path, then draws in the view's drawing.
void ZVTZProgressView::drawRect(CGRect rect) {
  constexpr double kTurn = 2 * 3.14159265358979323846;
  // Angle 0 points right, so a quarter turn back is the top. A progress of 0.25 ends at angle 0,
  // on the right.
  const double start = -kTurn / 4;
  progressLayer_->setBounds(bounds());
  progressLayer_->setPosition({CGRectGetMidX(bounds()), CGRectGetMidY(bounds())});
  progressLayer_->setPath(
      UIBezierPath::bezierPathWithArcCenter_radius_startAngle_endAngle_clockwise(
          {rect.size.width / 2, rect.size.height / 2}, rect.size.width / 2, start,
          start + progress_ * kTurn, true));
  // At 0 the layer is skipped, since round caps can leave a dot even on an arc without length.
  if (progress_ > 0) progressLayer_->drawInContext(UIGraphicsGetCurrentContext());
}
