#pragma once

#include "platform/maps/MAOverlay.h"

// A circle of `radius` metres about a centre; its one coordinate is the centre.
class MACircle : public MAOverlay {
  OBJC_CLASS(MACircle, MAOverlay);

  static Ref<MACircle> circleWithCenterCoordinate(CLLocationCoordinate2D center, double radius);
  void setCircleWithCenterCoordinate_radius(CLLocationCoordinate2D center, double radius);
  CLLocationCoordinate2D coordinate() const { return coordinates().front(); }
  double radius() const { return radius_; }
  MAMapRect boundingMapRect() const override;

 private:
  double radius_ = 0;
};
