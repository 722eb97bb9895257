/*
 * Turns a page's list of points into a map polygon, at creation and again on setPath, and passes
 * other operations on to NXMapOverlay.
 */
#include "plugins/location/pagemap/NXMapPolygon.h"

#include "platform/maps/MAPolygon.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"

OBJC_IMPLEMENT(NXMapPolygon) {}

Ref<NXMapPolygon> NXMapPolygon::initWithUUID_args(const std::string& uuid, const Json& args) {
  setUUID(uuid);
  // A list with no usable point sets no overlay, but the object is still returned and a later
  // setPath can give it a shape.
  if (args.is_array() && !args.empty()) updateWithPath(args[0]);
  return std::static_pointer_cast<NXMapPolygon>(self());
}

std::optional<nlohmann::ordered_json> NXMapPolygon::performJSOperation(const std::string& op,
                                                                       const Json& args) {
  if (op == "setPath") return setPathJS(args);
  return NXMapOverlay::performJSOperation(op, args);
}

bool NXMapPolygon::updateWithPath(const Json& path) {
  auto coordinates = NXMapCoordinate::coordinatesWithJSON(path);
  if (coordinates.empty()) return false;
  setOverlay(MAPolygon::polygonWithCoordinates(std::move(coordinates)));
  return true;
}

nlohmann::ordered_json NXMapPolygon::setPathJS(const Json& args) {
  // Checked before rebuild starts, so a bad path answers false and the shape is not touched.
  if (!args.is_array() || args.empty() || NXMapCoordinate::coordinatesWithJSON(args[0]).empty())
    return false;
  rebuild([&] { updateWithPath(args[0]); });
  return true;
}
