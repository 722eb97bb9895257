#include "plugins/photo/picker/ZVTZProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(ZVTZProgressView) {}

Ref<NSObject> ZVTZProgressView::init() {
  UIView::init();
  setBackgroundColor(UIColor::clearColor());
  return shared_from_this();
}

void ZVTZProgressView::setProgress(double progress) {
  progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0;
  setNeedsDisplay();
}

// Line width 5 with round caps and a soft shadow down-right, as the ring's layer is styled.
void ZVTZProgressView::drawRect(CGRect rect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr || progress_ <= 0) return;
  constexpr double kTurn = 2 * 3.14159265358979323846;
  const double start = -kTurn / 4;
  const double radius = rect.size.width / 2;
  const double x = rect.size.width / 2;
  const double y = rect.size.height / 2;
  CGContextSetLineWidth(c, 5);
  CGContextSetLineCap(c, kCGLineCapRound);
  CGContextSetRGBStrokeColor(c, 0, 0, 0, 0.5);
  CGContextBeginPath(c);
  CGContextAddArc(c, x + 1, y + 1, radius, start, start + progress_ * kTurn, 0);
  CGContextStrokePath(c);
  CGContextSetRGBStrokeColor(c, 1, 1, 1, 1);
  CGContextBeginPath(c);
  CGContextAddArc(c, x, y, radius, start, start + progress_ * kTurn, 0);
  CGContextStrokePath(c);
}
