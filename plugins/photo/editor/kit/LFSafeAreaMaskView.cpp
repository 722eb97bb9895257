/*
 * Paints a half-black layer over the view with a hole at maskRect_, once the mask has been
 * switched on. Both setters only store their value and ask for a redraw.
 */
#include "plugins/photo/editor/kit/LFSafeAreaMaskView.h"

#include "platform/graphics/UIGraphics.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(LFSafeAreaMaskView) {}

Ref<UIView> LFSafeAreaMaskView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::clearColor());
  // Touches have to pass through to the views below.
  setUserInteractionEnabled(false);
  return std::static_pointer_cast<UIView>(self());
}

void LFSafeAreaMaskView::setMaskRect(CGRect rect) {
  maskRect_ = rect;
  setNeedsDisplay();
}

void LFSafeAreaMaskView::setShowMaskLayer(bool show) {
  showsMask_ = show;
  setNeedsDisplay();
}

void LFSafeAreaMaskView::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr || !showsMask_) return;
  CGContextSetRGBFillColor(c, 0, 0, 0, 0.5);
  CGContextAddRect(c, bounds());
  CGContextAddRect(c, maskRect_);
  // The even-odd rule leaves the doubly covered rectangle unpainted; with a zero maskRect_ the
  // whole view is darkened.
  CGContextEOFillPath(c);
}
