#pragma once

#include <string>

#include "host/MVRJSOperable.h"
#include "platform/maps/AMapSearchAPI.h"
#include "plugins/location/pagemap/XTaskExecute.h"

class NXMapPlugin;

// A page's search object: POI searches in bounds, nearby and in a city, and transit, driving
// and walking routes, each answered by a script that hands a result to the page's callback
// under the object's uuid. One route search runs at a time (its geocode steps, then the route
// request); another meanwhile is answered with the route error at once. The object stays its
// search service's delegate throughout and passes a running route search's answers to its
// steps by request, so POI answers that arrive during a route search still reach the page.
// Operations: poiSearchInbounds, poiSearchNearBy, poiSearchInCity, setPageCapacity,
// setTransitPolicy, setDrivingPolicy, transitSearch, drivingSearch, walkingSearch.
class NXGISSearch : public NSObject, public MVRJSOperable, public AMapSearchDelegate {
  OBJC_CLASS(NXGISSearch, NSObject);

 public:
  static constexpr const char* kRoutePrefix = "nativeroute";

  Ref<NXGISSearch> initWithUUID(const std::string& uuid);
  ~NXGISSearch() override;

  const std::string& UUID() const { return UUID_; }
  int pageCapacity() const { return pageCapacity_; }
  int drivingPolicy() const { return drivingPolicy_; }
  int transitPolicy() const { return transitPolicy_; }
  Ref<NXMapPlugin> jsBridge() const { return jsBridge_.lock(); }
  void setJsBridge(const Ref<NXMapPlugin>& bridge) { jsBridge_ = bridge; }
  const Ref<AMapSearchAPI>& search() const { return search_; }

  std::optional<Json> performJSOperation(const std::string& op, const Json& args) override;
  Json poiSearchInboundsJS(const Json& args);
  Json poiSearchNearByJS(const Json& args);
  Json poiSearchInCityJS(const Json& args);
  Json setPageCapacityJS(const Json& args);
  Json setTransitPolicyJS(const Json& args);
  Json setDrivingPolicyJS(const Json& args);
  Json transitSearchJS(const Json& args);
  Json drivingSearchJS(const Json& args);
  Json walkingSearchJS(const Json& args);

  // The POI expression of the page's scripts.
  static std::string POIObject(const AMapPOI& poi);

  void onPOISearchDone_response(const Shared<AMapPOISearchBaseRequest>& request,
                                const Shared<AMapPOISearchResponse>& response) override;
  void onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>& request,
                                    const Shared<AMapGeocodeSearchResponse>& response) override;
  void onRouteSearchDone_response(const Shared<AMapRouteSearchBaseRequest>& request,
                                  const Shared<AMapRouteSearchResponse>& response) override;
  void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                          const Ref<NSError>& error) override;

 private:
  Json naviSearch(const Json& args, int type);
  void startRouteSearch(const Json& start, const std::string& startCity, const Json& end,
                        const std::string& endCity, Shared<AMapRouteSearchBaseRequest> request);
  void routeAnswer(const Shared<AMapRouteSearchBaseRequest>& request,
                   const Shared<AMapRouteSearchResponse>& response);
  void writeRouteFailed();
  AMapSearchDelegate* runningStep() const;
  void write(const std::string& script) const;

  Ref<AMapSearchAPI> search_;
  Ref<XTaskExecute> routeChain_;
  std::string UUID_;
  int pageCapacity_ = 10;
  int drivingPolicy_ = 0;
  int transitPolicy_ = 0;
  WeakRef<NXMapPlugin> jsBridge_;
};
