/*
 * Draws a polygon with the base renderer's painting, adding the edge that closes the outline.
 */
#include "platform/maps/MAPolygonRenderer.h"

#include "platform/maps/MAMapView.h"

OBJC_IMPLEMENT(MAPolygonRenderer) {}

Ref<MAPolygonRenderer> MAPolygonRenderer::rendererWithPolygon(const Ref<MAPolygon>& polygon) {
  auto renderer = objc_new<MAPolygonRenderer>();
  renderer->setOverlay(polygon);
  return renderer;
}

void MAPolygonRenderer::addPath(CGContextRef context, const MAMapView& map) const {
  MAOverlayRenderer::addPath(context, map);
  // An overlay without coordinates leaves no outline to close.
  if (!CGContextIsPathEmpty(context)) CGContextClosePath(context);
}
