#pragma once

#include "platform/graphics/UIImage.h"
#include "platform/maps/MAOverlay.h"

struct MACoordinateBounds {
  CLLocationCoordinate2D northEast;
  CLLocationCoordinate2D southWest;
};

// A picture stretched over a geographic rectangle; its coordinates are the south-west and
// north-east corners. `alpha` (0...1) fades it.
class MAGroundOverlay : public MAOverlay {
  OBJC_CLASS(MAGroundOverlay, MAOverlay);

  static Ref<MAGroundOverlay> groundOverlayWithBounds_icon(MACoordinateBounds bounds,
                                                           Ref<UIImage> icon);
  // Moves and re-images it in place.
  void setGroundOverlayWithBounds_icon(MACoordinateBounds bounds, Ref<UIImage> icon);
  MACoordinateBounds bounds() const { return bounds_; }
  Ref<UIImage> icon() const { return icon_; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);

 private:
  MACoordinateBounds bounds_{};
  Ref<UIImage> icon_;
  double alpha_ = 1;
};
