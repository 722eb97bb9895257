#pragma once

#include <deque>

#include "platform/maps/AMapSearchAPI.h"
#include "plugins/location/pagemap/NXMapGeoReq.h"
#include "plugins/location/pagemap/NXMapPlugin.h"

// The page map API over the map SDK stand-in: map views, markers, shapes, routes and search
// objects, the distance between two points, and geocoding through a queue that keeps one
// request at the search service at a time (the next goes out on the turn after an answer).
class NXMap : public NXMapPlugin, public AMapSearchDelegate {
  OBJC_CLASS(NXMap, NXMapPlugin);

  Ref<NSObject> init() override;
  ~NXMap() override;
  void calculateDistance(Ref<NXMethod> method);
  void geocode(Ref<NXMethod> method);
  void reverseGeocode(Ref<NXMethod> method);

  Ref<NXMapView> createMapViewWithArgs(const Json& args) override;
  Ref<NSObject> createOverlayWithUUID_withType_args_inWebview(const std::string& uuid,
                                                              const std::string& type,
                                                              const Json& args,
                                                              const std::string& webview) override;

  void onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>& request,
                                    const Shared<AMapGeocodeSearchResponse>& response) override;
  void onReGeocodeSearchDone_response(const Shared<AMapReGeocodeSearchRequest>& request,
                                      const Shared<AMapReGeocodeSearchResponse>& response) override;
  void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                          const Ref<NSError>& error) override;

 private:
  void geoReq();
  void finishHead();

  Ref<AMapSearchAPI> codeSearch_;
  std::deque<NXMapGeoReq> geocodeReqs_;
  bool codeSearchRuning_ = false;
};
