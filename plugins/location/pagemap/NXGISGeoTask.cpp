/*
 * Resolves one place to a point, either at once or by an asynchronous geocode request. A name sent
 * to the service leaves the step open until the delegate call for its own request completes it;
 * otherwise `main` completes it directly. The point is stored before completion, because a later
 * step in the chain reads it from here.
 */
#include "plugins/location/pagemap/NXGISGeoTask.h"

#include "plugins/location/pagemap/NXMapCoordinate.h"

OBJC_IMPLEMENT(NXGISGeoTask) {}

Ref<NXGISGeoTask> NXGISGeoTask::taskWithSearch_place_city(const Ref<AMapSearchAPI>& search,
                                                          Json place, std::string city) {
  auto task = objc_new<NXGISGeoTask>();
  task->search_ = search;
  task->place_ = std::move(place);
  task->city_ = std::move(city);
  return task;
}

void NXGISGeoTask::main(const Ref<XTaskExecute>&) {
  auto search = search_.lock();
  if (place_.is_string() && search != nullptr) {
    // Stored before the search call, because the answers are matched against this pointer.
    request_ = std::make_shared<AMapGeocodeSearchRequest>();
    request_->address = place_.get<std::string>();
    request_->city = city_;
    search->AMapGeocodeSearch(request_);
    return;
  }
  if (auto point = NXMapCoordinate::pointWithJSON(place_))
    geocode_ = AMapGeoPoint{point->latitude(), point->longitude()};
  complete(nullptr);
}

void NXGISGeoTask::onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>& request,
                                                const Shared<AMapGeocodeSearchResponse>& response) {
  // Requests are compared by identity. The null test comes first because `request_` is itself null
  // until a name is sent.
  if (request == nullptr || request != request_) return;
  if (response == nullptr || response->geocodes.empty()) {
    complete(NSError::errorWithDomain(AMapSearchAPI::kErrorDomain, kNotFound,
                                      "The place was not found."));
    return;
  }
  geocode_ = response->geocodes.front().location;
  complete(nullptr);
}

void NXGISGeoTask::AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                                      const Ref<NSError>& error) {
  if (request != nullptr && request == request_) complete(error);
}
