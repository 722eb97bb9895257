#pragma once

#include "platform/maps/MAOverlayRenderer.h"
#include "platform/maps/MAPolyline.h"

// Draws a polyline overlay.
class MAPolylineRenderer : public MAOverlayRenderer {
  OBJC_CLASS(MAPolylineRenderer, MAOverlayRenderer);

  static Ref<MAPolylineRenderer> rendererWithPolyline(const Ref<MAPolyline>& polyline);

 protected:
  bool fills() const override { return false; }
};
