#include "platform/maps/MAPolylineRenderer.h"

#include "platform/maps/MAMapView.h"

OBJC_IMPLEMENT(MAPolylineRenderer) {}

Ref<MAPolylineRenderer> MAPolylineRenderer::rendererWithPolyline(const Ref<MAPolyline>& polyline) {
  auto renderer = objc_new<MAPolylineRenderer>();
  renderer->setOverlay(polyline);
  return renderer;
}
