#pragma once

#include "platform/maps/MAGroundOverlay.h"
#include "platform/maps/MAOverlayRenderer.h"

// Draws a ground overlay's picture over its rectangle, faded by its alpha.
class MAGroundOverlayRenderer : public MAOverlayRenderer {
  OBJC_CLASS(MAGroundOverlayRenderer, MAOverlayRenderer);

  Ref<MAGroundOverlayRenderer> initWithGroundOverlay(const Ref<MAGroundOverlay>& overlay);
  void drawInContext(CGContextRef context, const MAMapView& map) const override;
};
