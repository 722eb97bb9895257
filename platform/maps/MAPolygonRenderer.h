/*
 * Declares a renderer that inherits filling and stroking and changes only how the outline is
 * traced.
 */
#pragma once

#include "platform/maps/MAOverlayRenderer.h"
#include "platform/maps/MAPolygon.h"

// Draws a polygon overlay.
class MAPolygonRenderer : public MAOverlayRenderer {
  OBJC_CLASS(MAPolygonRenderer, MAOverlayRenderer);

  static Ref<MAPolygonRenderer> rendererWithPolygon(const Ref<MAPolygon>& polygon);

 protected:
  void addPath(CGContextRef context, const MAMapView& map) const override;
};
