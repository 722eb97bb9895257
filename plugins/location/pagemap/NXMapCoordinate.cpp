/*
 * Turns page JSON into map points, and points back into JSON or script text. An array is read
 * element by element through the single-point reader, so a lone point and a listed one follow the
 * same rules. The factory takes longitude first, while CLLocationCoordinate2D holds latitude
 * first.
 */
#include "plugins/location/pagemap/NXMapCoordinate.h"

#include <cmath>
#include <cstdlib>

#include "plugins/location/pagemap/NXMapScripts.h"

namespace {
double degrees(const nlohmann::ordered_json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) return 0;
  double value = 0;
  if (found->is_number()) {
    value = found->get<double>();
  } else if (found->is_string()) {
    // Reads the leading number and ignores what follows: "12.5abc" gives 12.5, and "abc" gives 0.
    value = std::strtod(found->get_ref<const std::string&>().c_str(), nullptr);
  }
  // strtod also accepts "inf" and "nan", and turns "1e999" into infinity.
  return std::isfinite(value) ? value : 0;
}
}  // namespace

OBJC_IMPLEMENT(NXMapCoordinate) {}

Ref<NXMapCoordinate> NXMapCoordinate::pointWithLongitude_latitude(double longitude,
                                                                  double latitude) {
  auto point = objc_new<NXMapCoordinate>();
  point->longitude_ = longitude;
  point->latitude_ = latitude;
  return point;
}

Ref<NXMapCoordinate> NXMapCoordinate::pointWithJSON(const Json& object) {
  if (!object.is_object()) return nullptr;
  return pointWithLongitude_latitude(degrees(object, "longitude"), degrees(object, "latitude"));
}

nlohmann::ordered_json NXMapCoordinate::toJSON() const {
  return {{"longitude", longitude_}, {"latitude", latitude_}};
}

std::string NXMapCoordinate::JSObject() const {
  return NXMapScripts::point(longitude_, latitude_);
}

std::vector<CLLocationCoordinate2D> NXMapCoordinate::coordinatesWithJSON(const Json& array) {
  std::vector<CLLocationCoordinate2D> list;
  if (!array.is_array()) return list;
  for (const Json& element : array) {
    // An empty object still adds the point (0, 0); a number or null adds nothing.
    if (auto point = pointWithJSON(element)) list.push_back(point->point2CLCoordinate());
  }
  return list;
}
