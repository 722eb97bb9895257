#pragma once

#include "plugins/location/pagemap/NXMapOverlay.h"

// A page circle: [centre point, radius in metres (a number or a numeric text)]. Adds the
// operations setCenter and setRadius (a number only).
class NXMapCircle : public NXMapOverlay {
  OBJC_CLASS(NXMapCircle, NXMapOverlay);

  Ref<NXMapCircle> initWithUUID_args(const std::string& uuid, const Json& args);
  double radius() const { return radius_; }
  std::optional<Json> performJSOperation(const std::string& op, const Json& args) override;
  Json setCenterJS(const Json& args);
  Json setRadiusJS(const Json& args);

 private:
  void updateWithCenter_radius(std::optional<CLLocationCoordinate2D> centre, double radius);

  std::optional<CLLocationCoordinate2D> centre_;
  double radius_ = 0;
};
