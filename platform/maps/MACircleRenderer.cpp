/*
 * Adds a circle overlay's outline to the current path, after turning its centre and radius into
 * view points.
 */
#include "platform/maps/MACircleRenderer.h"

#include "platform/maps/MAMapView.h"

OBJC_IMPLEMENT(MACircleRenderer) {}

Ref<MACircleRenderer> MACircleRenderer::rendererWithCircle(const Ref<MACircle>& circle) {
  auto renderer = objc_new<MACircleRenderer>();
  renderer->setOverlay(circle);
  return renderer;
}

void MACircleRenderer::addPath(CGContextRef context, const MAMapView& map) const {
  auto circle = std::dynamic_pointer_cast<MACircle>(overlay());
  if (circle == nullptr || circle->pointCount() == 0) return;
  CGPoint centre = map.convertCoordinate_toPointToView(circle->coordinate(), nullptr);
  // Goes from metres to map points to view points: at zoom 19 a map point is half a view point, so
  // 200 map points give a radius of 100.
  double radius = circle->radius() / MAMetersPerMapPointAtLatitude(circle->coordinate().latitude) *
                  map.pointsPerMapPoint();
  CGContextAddArc(context, centre.x, centre.y, radius, 0, 2 * M_PI, 0);
  CGContextClosePath(context);
}
