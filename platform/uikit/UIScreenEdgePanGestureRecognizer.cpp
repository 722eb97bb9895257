/*
 * Narrows a pan so that it starts only near the chosen edges of its window.
 */
#include "platform/uikit/UIScreenEdgePanGestureRecognizer.h"

#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UIScreenEdgePanGestureRecognizer) {
  builder.method<&UIScreenEdgePanGestureRecognizer::edges>("edges")
      .method<&UIScreenEdgePanGestureRecognizer::setEdges>("setEdges:");
}

bool UIScreenEdgePanGestureRecognizer::acceptsStart(CGPoint p) const {
  // Without a window there are no bounds to measure from, so the start is refused.
  if (touches().empty() || touches().front()->window() == nullptr) return false;
  const CGRect b = touches().front()->window()->bounds();
  // One matching edge is enough. In a window 320 wide, x = 305 is 15 from the right edge and
  // passes.
  return ((edges_ & UIRectEdgeLeft) && p.x - CGRectGetMinX(b) <= kEdgeWidth) ||
         ((edges_ & UIRectEdgeRight) && CGRectGetMaxX(b) - p.x <= kEdgeWidth) ||
         ((edges_ & UIRectEdgeTop) && p.y - CGRectGetMinY(b) <= kEdgeWidth) ||
         ((edges_ & UIRectEdgeBottom) && CGRectGetMaxY(b) - p.y <= kEdgeWidth);
}
