/*
 * Runs the page's place and route searches and writes their results back as scripts. A place
 * search is one request whose answer comes straight to this object. A route search is a chain of
 * three steps, two places and then the route, and only one chain runs at a time. This object is
 * the search delegate for both, so it hands geocode and route answers on to the chain's current
 * step. When the chain succeeds, the routes are registered with the bridge before the page is told
 * of them.
 */
#include "plugins/location/pagemap/NXGISSearch.h"

#include <algorithm>
#include <cmath>

#include "host/NXObject.h"
#include "platform/foundation/NumberCast.h"
#include "plugins/location/pagemap/NXGISBusline.h"
#include "plugins/location/pagemap/NXGISGeoTask.h"
#include "plugins/location/pagemap/NXGISNaviSearchTask.h"
#include "plugins/location/pagemap/NXGISRoute.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapScripts.h"

OBJC_IMPLEMENT(NXGISSearch) {}

namespace {
using Json = MVRJSOperable::Json;

const MVRJSOperable::Table<NXGISSearch>& table() {
  static const auto* ops = new MVRJSOperable::Table<NXGISSearch>{{
      {"poiSearchInbounds", &NXGISSearch::poiSearchInboundsJS},
      {"poiSearchNearBy", &NXGISSearch::poiSearchNearByJS},
      {"poiSearchInCity", &NXGISSearch::poiSearchInCityJS},
      {"setPageCapacity", &NXGISSearch::setPageCapacityJS},
      {"setTransitPolicy", &NXGISSearch::setTransitPolicyJS},
      {"setDrivingPolicy", &NXGISSearch::setDrivingPolicyJS},
      {"transitSearch", &NXGISSearch::transitSearchJS},
      {"drivingSearch", &NXGISSearch::drivingSearchJS},
      {"walkingSearch", &NXGISSearch::walkingSearchJS},
  }};
  return *ops;
}

// A missing argument reads as JSON null, so callers test absent and null arguments alike. The
// shared null value is never freed, which keeps the returned reference valid.
const Json& at(const Json& args, std::size_t index) {
  static const Json* none = new Json();
  return index < args.size() ? args[index] : *none;
}

// The service's page for the page's index (from 0): 1 without a number. Held to a billion so
// that no page number overflows on its way to an offset.
long pageFor(const Json& index) {
  if (!index.is_number()) return 1;
  // Negative indexes are held at 0 before one is added: -5 gives page 1, 2 gives page 3, and 5e9
  // gives 1000000001.
  return nx_saturate<long>(std::clamp(index.get<double>(), 0.0, 1e9)) + 1;
}

// Gives no point when the JSON does not read as one. The service's point takes latitude first.
std::optional<AMapGeoPoint> geoPoint(const Json& point) {
  auto coordinate = NXMapCoordinate::pointWithJSON(point);
  if (coordinate == nullptr) return std::nullopt;
  return AMapGeoPoint{coordinate->latitude(), coordinate->longitude()};
}

// Anything but a string reads as empty text, so callers that insist on a string test for it
// themselves.
std::string text(const Json& value) {
  return value.is_string() ? value.get<std::string>() : "";
}

// No result means the name is not known, which lets the setters keep the policy they already have.
std::optional<int> policy(const Json& name,
                          std::initializer_list<std::pair<const char*, int>> names) {
  if (!name.is_string()) return std::nullopt;
  for (const auto& [known, number] : names)
    if (name == known) return number;
  return std::nullopt;
}
}  // namespace

Ref<NXGISSearch> NXGISSearch::initWithUUID(const std::string& uuid) {
  UUID_ = uuid;
  // The AMap SDK expects the privacy flags to be set before a search object is created, so these
  // calls stay ahead of the next one.
  AMapSearchAPI::updatePrivacyShow_privacyInfo(1, 1);
  AMapSearchAPI::updatePrivacyAgree(1);
  search_ = objc_new<AMapSearchAPI>();
  auto me = std::static_pointer_cast<NXGISSearch>(self());
  // Answers to the requests of the chain's steps arrive here too, because the steps share this
  // search object; `runningStep` finds the one to pass them to.
  search_->setDelegate(me);
  pageCapacity_ = 10;
  return me;
}

NXGISSearch::~NXGISSearch() {
  // Requests still under way end with their owner, since no object would be left to write their
  // answers.
  if (search_ != nullptr) search_->cancelAllRequests();
}

std::optional<Json> NXGISSearch::performJSOperation(const std::string& op, const Json& args) {
  return table().perform(*this, op, args);
}

Json NXGISSearch::poiSearchInboundsJS(const Json& args) {
  auto corner = geoPoint(at(args, 1));
  auto opposite = geoPoint(at(args, 2));
  // An unusable argument sends nothing. The return value is 0 either way, so it does not tell the
  // page whether a search began.
  if (!at(args, 0).is_string() || !corner || !opposite) return 0;
  auto request = std::make_shared<AMapPOIPolygonSearchRequest>();
  request->keywords = text(at(args, 0));
  // Two opposite corners are enough to describe the rectangle.
  request->polygon.points = {*corner, *opposite};
  request->page = pageFor(at(args, 3));
  // `offset` carries the number of results per page, not a position in the list.
  request->offset = pageCapacity_;
  search_->AMapPOIPolygonSearch(request);
  return 0;
}

Json NXGISSearch::poiSearchNearByJS(const Json& args) {
  auto centre = geoPoint(at(args, 1));
  if (!at(args, 0).is_string() || !centre || !at(args, 2).is_number()) return 0;
  auto request = std::make_shared<AMapPOIAroundSearchRequest>();
  request->keywords = text(at(args, 0));
  request->location = centre;
  // Converting a double beyond the range of `long` is undefined in C++, so the radius goes through
  // `nx_saturate`.
  request->radius = nx_saturate<long>(at(args, 2).get<double>());
  request->sortrule = 1;
  request->page = pageFor(at(args, 3));
  request->offset = pageCapacity_;
  search_->AMapPOIAroundSearch(request);
  return 0;
}

Json NXGISSearch::poiSearchInCityJS(const Json& args) {
  // The city comes first here and the keywords second, whereas the other two place searches begin
  // with the keywords.
  if (!at(args, 0).is_string() || !at(args, 1).is_string()) return 0;
  auto request = std::make_shared<AMapPOIKeywordsSearchRequest>();
  request->city = text(at(args, 0));
  request->keywords = text(at(args, 1));
  request->page = pageFor(at(args, 2));
  request->offset = pageCapacity_;
  search_->AMapPOIKeywordsSearch(request);
  return 0;
}

Json NXGISSearch::setPageCapacityJS(const Json& args) {
  // A value that is not a number leaves the page size unchanged.
  if (at(args, 0).is_number()) pageCapacity_ = nx_saturate<int>(at(args, 0).get<double>());
  return nullptr;
}

Json NXGISSearch::setTransitPolicyJS(const Json& args) {
  // `TRANSIT_FEE_FIRST` stores 1; an unknown name falls back to the current policy. The value is
  // copied into each transit request when it is made, so a search already sent is not affected.
  transitPolicy_ = policy(at(args, 0), {{"TRANSIT_TIME_FIRST", 0},
                                        {"TRANSIT_FEE_FIRST", 1},
                                        {"TRANSIT_TRANSFER_FIRST", 2},
                                        {"TRANSIT_WALK_FIRST", 3}})
                       .value_or(transitPolicy_);
  return nullptr;
}

Json NXGISSearch::setDrivingPolicyJS(const Json& args) {
  // Works as for transit, with its own names: `DRIVING_NO_EXPRESSWAY` stores 6, and an unknown
  // name changes nothing.
  drivingPolicy_ =
      policy(at(args, 0),
             {{"DRIVING_FEE_FIRST", 1}, {"DRIVING_DIS_FIRST", 2}, {"DRIVING_NO_EXPRESSWAY", 6}})
          .value_or(drivingPolicy_);
  return nullptr;
}

Json NXGISSearch::transitSearchJS(const Json& args) {
  if (at(args, 0).is_null() || at(args, 1).is_null() || !at(args, 2).is_string()) return 0;
  auto request = std::make_shared<AMapTransitRouteSearchRequest>();
  request->city = text(at(args, 2));
  request->strategy = transitPolicy_;
  // One city serves both ends. The two references point into the request, which stays alive
  // through the call because the local pointer holds it.
  startRouteSearch(at(args, 0), request->city, at(args, 1), request->city, request);
  return 0;
}

Json NXGISSearch::drivingSearchJS(const Json& args) {
  return naviSearch(args, 0);
}

Json NXGISSearch::walkingSearchJS(const Json& args) {
  return naviSearch(args, 1);
}

Json NXGISSearch::naviSearch(const Json& args, int type) {
  // The arguments are start, start city, end, end city, and all four must be present. A city that
  // is not a string passes this test and is sent as empty text.
  for (std::size_t i = 0; i < 4; ++i)
    if (at(args, i).is_null()) return 0;
  Shared<AMapRouteSearchBaseRequest> request;
  if (type == 0) {
    auto driving = std::make_shared<AMapDrivingCalRouteSearchRequest>();
    driving->strategy = drivingPolicy_;
    request = driving;
  } else {
    request = std::make_shared<AMapWalkingRouteSearchRequest>();
  }
  startRouteSearch(at(args, 0), text(at(args, 1)), at(args, 2), text(at(args, 3)), request);
  return 0;
}

void NXGISSearch::startRouteSearch(const Json& start, const std::string& startCity, const Json& end,
                                   const std::string& endCity,
                                   Shared<AMapRouteSearchBaseRequest> request) {
  // A second search during a running one is answered with a failure at once, and the running chain
  // goes on undisturbed.
  if (routeChain_ != nullptr) return writeRouteFailed();
  auto chain = objc_new<XTaskExecute>();
  // The order is fixed: `NXGISNaviSearchTask` takes the origin from step 0 and the destination
  // from step 1.
  chain->addTask(NXGISGeoTask::taskWithSearch_place_city(search_, start, startCity));
  chain->addTask(NXGISGeoTask::taskWithSearch_place_city(search_, end, endCity));
  auto step = NXGISNaviSearchTask::taskWithSearch_request(search_, request);
  chain->addTask(step);
  // Set before the run, because a step may complete inside its own `main`. The callbacks clear
  // this member, and setting it afterwards could leave a finished chain in place that blocks later
  // searches.
  routeChain_ = chain;
  // This object owns the chain, and the chain owns the step. Weak references in the callbacks keep
  // them from holding their owners alive in a cycle.
  WeakRef<NXGISSearch> weak = std::static_pointer_cast<NXGISSearch>(self());
  WeakRef<NXGISNaviSearchTask> weakStep = step;
  chain->runWithSuccess_failure(
      [weak, weakStep] {
        auto me = weak.lock();
        // Locked before the chain is dropped, so that the step and its response outlive the chain
        // while the answer is written.
        auto route = weakStep.lock();
        if (me == nullptr) return;
        me->routeChain_ = nullptr;
        if (route != nullptr) me->routeAnswer(route->request(), route->response());
      },
      [weak](Ref<NSError>) {
        auto me = weak.lock();
        if (me == nullptr) return;
        me->routeChain_ = nullptr;
        me->writeRouteFailed();
      });
}

// Null when no chain runs or the current step takes no search answers. The pointer is borrowed
// from the chain, so use it at once and do not store it.
AMapSearchDelegate* NXGISSearch::runningStep() const {
  if (routeChain_ == nullptr) return nullptr;
  return dynamic_cast<AMapSearchDelegate*>(routeChain_->currentTask().get());
}

void NXGISSearch::onPOISearchDone_response(const Shared<AMapPOISearchBaseRequest>& request,
                                           const Shared<AMapPOISearchResponse>& response) {
  auto bridge = jsBridge();
  if (bridge == nullptr || request == nullptr || response == nullptr) return;
  std::vector<std::string> list;
  list.reserve(response->pois.size());
  for (const AMapPOI& poi : response->pois) list.push_back(POIObject(poi));
  // Kept as pages have always had it: an exact multiple counts one page more.
  const long pages = pageCapacity_ == 0 ? 1 : response->count / pageCapacity_ + 1;
  // With a page size of 10 and a count of 25, `pages` is 25 / 10 + 1 = 3; a page size of 0 gives 1
  // and avoids a division by zero. The page number is the one sent, so it counts from 1.
  write(NXMapScripts::poiResult(NXMapPlugin::qiroObject(), response->count,
                                static_cast<long>(response->pois.size()), pages, request->page,
                                NXObject::JSArray(list), UUID_));
}

void NXGISSearch::onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>& request,
                                               const Shared<AMapGeocodeSearchResponse>& response) {
  // An answer that arrives when no chain runs is dropped; one for an older request is ignored by
  // the step itself.
  if (auto step = runningStep()) step->onGeocodeSearchDone_response(request, response);
}

void NXGISSearch::onRouteSearchDone_response(const Shared<AMapRouteSearchBaseRequest>& request,
                                             const Shared<AMapRouteSearchResponse>& response) {
  if (auto step = runningStep()) step->onRouteSearchDone_response(request, response);
}

void NXGISSearch::AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>& request,
                                                     const Ref<NSError>& error) {
  // Place searches run outside the chain, so their failures are told apart by the request's type
  // and written directly. Other failures go to the current step, which completes the chain with
  // the error only if the request is its own.
  if (std::dynamic_pointer_cast<AMapPOISearchBaseRequest>(request) != nullptr) {
    write(NXMapScripts::poiFailed(NXMapPlugin::qiroObject(), UUID_));
  } else if (auto step = runningStep()) {
    step->AMapSearchRequest_didFailWithError(request, error);
  }
}

void NXGISSearch::routeAnswer(const Shared<AMapRouteSearchBaseRequest>& request,
                              const Shared<AMapRouteSearchResponse>& response) {
  auto bridge = jsBridge();
  if (bridge == nullptr) return;
  // This also catches a chain that completed without sending its request, which leaves the
  // response null.
  if (request == nullptr || response == nullptr || !response->route) return writeRouteFailed();
  const AMapRoute& route = *response->route;
  // The request's type decides which list of the answer is read: transit plans or paths.
  const bool transit = std::dynamic_pointer_cast<AMapTransitRouteSearchRequest>(request) != nullptr;
  std::vector<Ref<NXGISOverlay>> overlays;
  if (transit) {
    for (const AMapTransit& plan : route.transits)
      overlays.push_back(NXGISBusline::routeWithMABus(plan));
  } else {
    for (const AMapPath& path : route.paths)
      overlays.push_back(
          NXGISRoute::routeWithRoute_withOrigin_withDest(path, route.origin, route.destination));
  }
  // An answer without a single route counts as a failure, so the page does not get an empty list
  // as a success.
  if (overlays.empty()) return writeRouteFailed();
  auto origin =
      NXMapCoordinate::pointWithLongitude_latitude(route.origin.longitude, route.origin.latitude);
  auto destination = NXMapCoordinate::pointWithLongitude_latitude(route.destination.longitude,
                                                                  route.destination.latitude);
  std::vector<std::string> list;
  for (const auto& overlay : overlays) {
    // The identifier must come first: it is both the key in the bridge and a part of the route's
    // script.
    overlay->setUUID(NXObject::genUUID(kRoutePrefix));
    // Only transit routes need this, since `NXGISRoute` sets its end points when it is built. It
    // has to precede `JSObject`, which would otherwise write them as `null`.
    if (transit) {
      overlay->setStartPoint(origin);
      overlay->setEndPoint(destination);
    }
    // Registered before the result script is written, so the overlay is already in the bridge when
    // the page learns its identifier.
    bridge->insertGisOverlay_withKey(overlay, overlay->UUID());
    list.push_back(overlay->JSObject());
  }
  write(NXMapScripts::routeResult(NXMapPlugin::qiroObject(), origin->JSObject(),
                                  destination->JSObject(), response->count, NXObject::JSArray(list),
                                  UUID_));
}

void NXGISSearch::writeRouteFailed() {
  write(NXMapScripts::routeFailed(NXMapPlugin::qiroObject(), UUID_));
}

void NXGISSearch::write(const std::string& script) const {
  // Without a bridge the script is dropped silently.
  if (auto bridge = jsBridge()) bridge->asyncWriteJavascript(script);
}

std::string NXGISSearch::POIObject(const AMapPOI& poi) {
  // Longitude fills the first placeholder and latitude the second. The texts go through `quoted`
  // because they stand inside single quotes, where a bare apostrophe in a name would end the
  // literal.
  return NXMapScripts::format(
      "function (){    var position = new qiro.maps.Position();    position.point = new "
      "qiro.maps.Point(%f, %f);    position.address = '%@';    position.city = '%@';    "
      "position.name = '%@';    position.phone = '%@';    position.postcode = '%@';    return "
      "position;    }()",
      {poi.location.longitude, poi.location.latitude, NXMapScripts::quoted(poi.address),
       NXMapScripts::quoted(poi.city), NXMapScripts::quoted(poi.name),
       NXMapScripts::quoted(poi.tel), NXMapScripts::quoted(poi.postcode)});
}
