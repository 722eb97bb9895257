#pragma once

#include <vector>

#include "platform/maps/MAMultiPolyline.h"
#include "platform/maps/MAPolylineRenderer.h"

// Draws a multi-polyline with one colour per draw style. With `gradient` on, each colour
// blends into the next along the line: a style's first point has its colour, the next
// style's first point the next colour.
class MAMultiColoredPolylineRenderer : public MAPolylineRenderer {
  OBJC_CLASS(MAMultiColoredPolylineRenderer, MAPolylineRenderer);

  Ref<MAMultiColoredPolylineRenderer> initWithMultiPolyline(const Ref<MAMultiPolyline>& polyline);
  const std::vector<Ref<UIColor>>& strokeColors() const { return strokeColors_; }
  void setStrokeColors(std::vector<Ref<UIColor>> colors) { strokeColors_ = std::move(colors); }
  bool isGradient() const { return gradient_; }
  void setGradient(bool gradient) { gradient_ = gradient; }

  void drawInContext(CGContextRef context, const MAMapView& map) const override;
  // The colour at a point of the line (point index plus a fraction towards the next point).
  Ref<UIColor> colorAt(double position) const;

 private:
  // The style in force at a point, and the point where it starts.
  std::size_t styleAt(std::size_t point) const;
  Ref<UIColor> colorOfStyle(std::size_t style) const;

  std::vector<Ref<UIColor>> strokeColors_;
  bool gradient_ = false;
};
