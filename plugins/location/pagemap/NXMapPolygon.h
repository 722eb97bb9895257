#pragma once

#include "plugins/location/pagemap/NXMapOverlay.h"

// A page polygon: [array of points] (elements that are not points are skipped). Adds the
// operation setPath; a path with no point keeps the previous shape.
class NXMapPolygon : public NXMapOverlay {
  OBJC_CLASS(NXMapPolygon, NXMapOverlay);

  Ref<NXMapPolygon> initWithUUID_args(const std::string& uuid, const Json& args);
  std::optional<Json> performJSOperation(const std::string& op, const Json& args) override;
  Json setPathJS(const Json& args);

 private:
  bool updateWithPath(const Json& path);
};
