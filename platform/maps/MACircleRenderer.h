/*
 * Declares a renderer that receives its circle through a factory and overrides one hook, addPath,
 * to supply the outline.
 */
#pragma once

#include "platform/maps/MACircle.h"
#include "platform/maps/MAOverlayRenderer.h"

// Draws a circle overlay.
class MACircleRenderer : public MAOverlayRenderer {
  OBJC_CLASS(MACircleRenderer, MAOverlayRenderer);

  static Ref<MACircleRenderer> rendererWithCircle(const Ref<MACircle>& circle);

 protected:
  void addPath(CGContextRef context, const MAMapView& map) const override;
};
