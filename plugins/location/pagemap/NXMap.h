#pragma once

#include "plugins/location/pagemap/NXMapPlugin.h"

// The page map API over the map SDK stand-in: map views and markers, and the distance
// between two points.
class NXMap : public NXMapPlugin {
  OBJC_CLASS(NXMap, NXMapPlugin);

  Ref<NSObject> init() override;
  void calculateDistance(Ref<NXMethod> method);

  Ref<NXMapView> createMapViewWithArgs(const Json& args) override;
  Ref<NSObject> createOverlayWithUUID_withType_args_inWebview(const std::string& uuid,
                                                              const std::string& type,
                                                              const Json& args,
                                                              const std::string& webview) override;
};
