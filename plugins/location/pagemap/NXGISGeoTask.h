#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/maps/AMapSearchAPI.h"
#include "plugins/location/pagemap/XTask.h"

// A route search's step that turns a place into a point: a name is geocoded in the city (the
// first result counts; none, or a failed request, fails the step), a point object is taken as
// it is, anything else leaves no point. The search object passes the service's answers on;
// the step takes only the answer to its own request.
class NXGISGeoTask : public XTask, public AMapSearchDelegate {
  OBJC_CLASS(NXGISGeoTask, XTask);

 public:
  using Json = nlohmann::ordered_json;
  static constexpr long kNotFound = -99;

  static Ref<NXGISGeoTask> taskWithSearch_place_city(const Ref<AMapSearchAPI>& search, Json place,
                                                     std::string city);
  const std::optional<AMapGeoPoint>& geocode() const { return geocode_; }

  void onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>& request,
                                    const Shared<AMapGeocodeSearchResponse>& response) override;
  void AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                          const Ref<NSError>& error) override;

 protected:
  void main(const Ref<XTaskExecute>& context) override;

 private:
  WeakRef<AMapSearchAPI> search_;
  Json place_;
  std::string city_;
  std::optional<AMapGeoPoint> geocode_;
  Shared<AMapGeocodeSearchRequest> request_;
};
