/*
 * Turns a page's list of points into a map line, at creation and again on setPath, and leaves
 * other operations to NXMapOverlay.
 */
#include "plugins/location/pagemap/NXMapPolyline.h"

#include "platform/maps/MAPolyline.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"

OBJC_IMPLEMENT(NXMapPolyline) {}

Ref<NXMapPolyline> NXMapPolyline::initWithUUID_args(const std::string& uuid, const Json& args) {
  setUUID(uuid);
  // The whole path is the first argument: for [[a, b, c]] the line runs through a, b and c.
  if (args.is_array() && !args.empty()) updateWithPath(args[0]);
  return std::static_pointer_cast<NXMapPolyline>(self());
}

std::optional<nlohmann::ordered_json> NXMapPolyline::performJSOperation(const std::string& op,
                                                                        const Json& args) {
  if (op == "setPath") return setPathJS(args);
  return NXMapOverlay::performJSOperation(op, args);
}

bool NXMapPolyline::updateWithPath(const Json& path) {
  auto coordinates = NXMapCoordinate::coordinatesWithJSON(path);
  // Without a point the current overlay stays; false tells the caller that nothing was set.
  if (coordinates.empty()) return false;
  setOverlay(MAPolyline::polylineWithCoordinates(std::move(coordinates)));
  return true;
}

nlohmann::ordered_json NXMapPolyline::setPathJS(const Json& args) {
  // The path is parsed here once just to test it, so rebuild runs only when there is a new line to
  // show.
  if (!args.is_array() || args.empty() || NXMapCoordinate::coordinatesWithJSON(args[0]).empty())
    return false;
  rebuild([&] { updateWithPath(args[0]); });
  return true;
}
