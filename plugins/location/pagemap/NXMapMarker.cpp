#include "plugins/location/pagemap/NXMapMarker.h"

#include "plugins/location/pagemap/NXMapCoordinate.h"
#include "plugins/location/pagemap/NXMapView.h"

OBJC_IMPLEMENT(NXMapMarker) {}

Ref<NXMapMarker> NXMapMarker::markerWithArray_baseURL(const Json& args,
                                                      const std::string& baseURL) {
  if (!args.is_array()) return nullptr;
  auto marker = objc_new<NXMapMarker>();
  if (auto point = NXMapCoordinate::pointWithJSON(args.empty() ? Json() : args[0]))
    marker->setCoordinate(point->point2CLCoordinate());
  marker->baseURL_ = baseURL;
  return marker;
}

bool NXMapMarker::updateObject(const Json& payload) {
  if (!payload.is_array() || payload.empty() || !payload[0].is_string()) return false;
  const std::string& action = payload[0].get_ref<const std::string&>();
  if (payload.size() < 2 || !payload[1].is_array()) return false;
  const Json& args = payload[1];
  const Json first = args.empty() ? Json() : args[0];
  if (action == "setPoint") {
    auto point = NXMapCoordinate::pointWithJSON(first);
    if (point == nullptr) return false;
    setCoordinate(point->point2CLCoordinate());
  } else if (action == "setLabel") {
    label_ = first.is_string() ? first.get<std::string>() : "";
  } else if (action == "show" || action == "hide") {
    // Both decide by their argument alone, as pages have come to rely on.
    if (!first.is_string()) return false;
    hidden_ = !(first == "true" || first == "1" || first == "yes");
  } else {
    return false;
  }
  if (auto map = belongMapview()) map->markerChanged(std::static_pointer_cast<NXMapMarker>(self()));
  return false;
}
