#pragma once

#include <map>
#include <utility>

#include "platform/maps/AMapSearchAPI.h"
#include "plugins/location/nativemap/ZVMapModuleProtocol.h"

// The native map module's searches over the map SDK's search service: reverse geocoding, POI
// searches around a point and by keyword, and input tips. Each request keeps its own block
// until its answer (or failure) arrives, so overlapping requests, of one kind or several, are
// each answered once, to their own caller. Main thread.
class ZVMapSearchAPI : public NSObject, public AMapSearchDelegate, public ZVMapModuleProtocol {
  OBJC_CLASS(ZVMapSearchAPI, NSObject);

 public:
  using Json = ZVMapModuleProtocol::Json;

  // The search service, made on first use after the privacy declarations (the user's
  // agreement being the application's "mapPrivacyConsent" setting).
  const Ref<AMapSearchAPI>& search();
  std::size_t pendingRequests() const { return pending_.size(); }

  std::string getProvider() override { return "amap"; }
  void reverseGeocode_block(const Json& options, Block block) override;
  void poiSearchNearBy_block(const Json& options, Block block) override;
  void poiKeywordsSearch_block(const Json& options, Block block) override;
  void inputTipsSearch_block(const Json& options, Block block) override;

  void onReGeocodeSearchDone_response(const Shared<AMapReGeocodeSearchRequest>& request,
                                      const Shared<AMapReGeocodeSearchResponse>& response) override;
  void onPOISearchDone_response(const Shared<AMapPOISearchBaseRequest>& request,
                                const Shared<AMapPOISearchResponse>& response) override;
  void onInputTipsSearchDone_response(const Shared<AMapInputTipsSearchRequest>& request,
                                      const Shared<AMapInputTipsSearchResponse>& response) override;
  void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                          const Ref<NSError>& error) override;

  // total / capacity rounded up; with a capacity of 0, 1 when there are results.
  static long pageNumber(long total, long pageCapacity);

 private:
  // Files the block under its request; the request's answer takes it out again.
  void keep(const Shared<AMapSearchObject>& request, Block block);
  Block take(const AMapSearchObject* request);

  Ref<AMapSearchAPI> search_;
  std::map<const AMapSearchObject*, std::pair<Shared<AMapSearchObject>, Block>> pending_;
};
