/*
 * Builds a map circle from a page's arguments and lets scripts move or resize it. Creation and
 * both operations end in updateWithCenter_radius, which stores the values and makes a new circle
 * overlay; the stored pair lets one value change while the other is kept.
 */
#include "plugins/location/pagemap/NXMapCircle.h"

#include <cmath>
#include <cstdlib>

#include "platform/maps/MACircle.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"

namespace {
const MVRJSOperable::Table<NXMapCircle>& operations() {
  static const MVRJSOperable::Table<NXMapCircle> table{{
      {"setCenter", &NXMapCircle::setCenterJS},
      {"setRadius", &NXMapCircle::setRadiusJS},
  }};
  return table;
}

nlohmann::ordered_json at(const nlohmann::ordered_json& args, std::size_t index) {
  return args.is_array() && index < args.size() ? args[index] : nlohmann::ordered_json();
}
}  // namespace

OBJC_IMPLEMENT(NXMapCircle) {}

Ref<NXMapCircle> NXMapCircle::initWithUUID_args(const std::string& uuid, const Json& args) {
  setUUID(uuid);
  auto me = std::static_pointer_cast<NXMapCircle>(self());
  if (!args.is_array()) return me;
  auto centre = NXMapCoordinate::pointWithJSON(at(args, 0));
  const Json radius = at(args, 1);
  // A radius may be a number or a text: "12.5m" reads as 12.5, while "abc" or another type gives
  // 0.
  double metres = radius.is_number()   ? radius.get<double>()
                  : radius.is_string() ? std::strtod(radius.get<std::string>().c_str(), nullptr)
                                       : 0;
  // Without a valid centre no overlay is made, though the object is still returned with its uuid.
  // An infinite or NaN radius becomes 0.
  if (centre != nullptr)
    updateWithCenter_radius(centre->point2CLCoordinate(), std::isfinite(metres) ? metres : 0);
  return me;
}

std::optional<nlohmann::ordered_json> NXMapCircle::performJSOperation(const std::string& op,
                                                                      const Json& args) {
  // A false from an operation is still a value, so the base class is asked only about names the
  // table lacks.
  if (auto value = operations().perform(*this, op, args)) return value;
  return NXMapOverlay::performJSOperation(op, args);
}

void NXMapCircle::updateWithCenter_radius(std::optional<CLLocationCoordinate2D> centre,
                                          double radius) {
  if (!centre) return;
  centre_ = centre;
  radius_ = radius;
  setOverlay(MACircle::circleWithCenterCoordinate(*centre, radius));
}

nlohmann::ordered_json NXMapCircle::setCenterJS(const Json& args) {
  auto centre = NXMapCoordinate::pointWithJSON(at(args, 0));
  // A bad point answers false and leaves the circle as it was.
  if (centre == nullptr) return false;
  rebuild([&] { updateWithCenter_radius(centre->point2CLCoordinate(), radius_); });
  return true;
}

nlohmann::ordered_json NXMapCircle::setRadiusJS(const Json& args) {
  const Json radius = at(args, 0);
  // Unlike at creation, a radius given as text is refused here.
  if (!radius.is_number() || !std::isfinite(radius.get<double>())) return false;
  rebuild([&] { updateWithCenter_radius(centre_, radius.get<double>()); });
  return true;
}
