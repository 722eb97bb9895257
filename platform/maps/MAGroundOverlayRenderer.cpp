/*
 * Draws a ground overlay's icon into the view rectangle spanned by its two projected corners, at
 * the overlay's alpha, and restores the context's state afterwards.
 */
#include "platform/maps/MAGroundOverlayRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/maps/MAMapView.h"

OBJC_IMPLEMENT(MAGroundOverlayRenderer) {}

Ref<MAGroundOverlayRenderer> MAGroundOverlayRenderer::initWithGroundOverlay(
    const Ref<MAGroundOverlay>& overlay) {
  setOverlay(overlay);
  return std::static_pointer_cast<MAGroundOverlayRenderer>(self());
}

void MAGroundOverlayRenderer::drawInContext(CGContextRef context, const MAMapView& map) const {
  auto ground = std::dynamic_pointer_cast<MAGroundOverlay>(overlay());
  if (ground == nullptr || ground->icon() == nullptr) return;
  const CGPoint a = map.convertCoordinate_toPointToView(ground->bounds().southWest, nullptr);
  const CGPoint b = map.convertCoordinate_toPointToView(ground->bounds().northEast, nullptr);
  // View y grows downwards and a turned map can swap the corners, so the rect is built from minima
  // and absolute differences: (10, 80) and (50, 20) give origin (10, 20) and size 40 by 60.
  const CGRect rect = CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                                 std::fabs(b.y - a.y));
  CGContextSaveGState(context);
  CGContextSetAlpha(context, ground->alpha());
  CGContextDrawImage(context, rect, ground->icon());
  CGContextRestoreGState(context);
}
