/*
 * Sends the route request once the two places before it in the chain are resolved. `main` copies
 * their points into the request and picks the search call by the request's dynamic type. The step
 * then waits for the delegate call that brings the answer or the error for that same request
 * object.
 */
#include "plugins/location/pagemap/NXGISNaviSearchTask.h"

#include "plugins/location/pagemap/NXGISGeoTask.h"
#include "plugins/location/pagemap/XTaskExecute.h"

OBJC_IMPLEMENT(NXGISNaviSearchTask) {}

namespace {
// Gives no point when the index is past the chain, the step there is of another class, or its
// place was not resolved.
std::optional<AMapGeoPoint> pointOf(const Ref<XTaskExecute>& chain, std::size_t index) {
  if (chain == nullptr || index >= chain->tasks().size()) return std::nullopt;
  auto step = std::dynamic_pointer_cast<NXGISGeoTask>(chain->tasks()[index]);
  return step != nullptr ? step->geocode() : std::nullopt;
}
}  // namespace

Ref<NXGISNaviSearchTask> NXGISNaviSearchTask::taskWithSearch_request(
    const Ref<AMapSearchAPI>& search, Shared<AMapRouteSearchBaseRequest> request) {
  auto task = objc_new<NXGISNaviSearchTask>();
  task->search_ = search;
  task->request_ = std::move(request);
  return task;
}

// A missing point goes out missing: the service refuses the request and the step fails.
void NXGISNaviSearchTask::main(const Ref<XTaskExecute>& context) {
  auto search = search_.lock();
  // Completes without an error and without a response; `NXGISSearch::routeAnswer` then reports the
  // failure because the response is null.
  if (search == nullptr || request_ == nullptr) return complete(nullptr);
  request_->origin = pointOf(context, 0);
  request_->destination = pointOf(context, 1);
  if (auto transit = std::dynamic_pointer_cast<AMapTransitRouteSearchRequest>(request_)) {
    search->AMapTransitRouteSearch(transit);
  } else if (auto driving = std::dynamic_pointer_cast<AMapDrivingCalRouteSearchRequest>(request_)) {
    search->AMapDrivingV2RouteSearch(driving);
  } else if (auto walking = std::dynamic_pointer_cast<AMapWalkingRouteSearchRequest>(request_)) {
    search->AMapWalkingRouteSearch(walking);
  }
}

void NXGISNaviSearchTask::onRouteSearchDone_response(
    const Shared<AMapRouteSearchBaseRequest>& request,
    const Shared<AMapRouteSearchResponse>& response) {
  if (request == nullptr || request != request_) return;
  // Stored before `complete`, since the chain's success callback reads it.
  response_ = response;
  complete(nullptr);
}

void NXGISNaviSearchTask::AMapSearchRequest_didFailWithError(
    const Shared<AMapSearchObject>& request, const Ref<NSError>& error) {
  if (request != nullptr && request == request_) complete(error);
}
