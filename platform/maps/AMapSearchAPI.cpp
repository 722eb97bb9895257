/*
 * Turns search requests into queries on the world map or route plans and reports the outcome to
 * the delegate. The public search methods hand `send` a closure that reads the request and returns
 * a response or sets an error code. `send` checks consent, network and map, runs the closure at
 * once, and passes `deliver` a single callback for success or failure. `deliver` queues it on the
 * main queue after the latency and drops it if the service has gone or its generation has changed.
 * The latency is shared by the whole process; delegate and generation belong to one service.
 */
#include "platform/maps/AMapSearchAPI.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSError.h"
#include "platform/location/CLGeodesy.h"
#include "platform/location/CLWorldMap.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapRoutePlanner.h"

OBJC_IMPLEMENT(AMapSearchAPI) {}

namespace {

// The function-local static is built on first use, so a caller running during static
// initialisation still finds it set.
std::atomic<double>& latencySetting() {
  static std::atomic<double> seconds{AMapSearchAPI::kDefaultLatency};
  return seconds;
}

// The presence test must come first, because the rest dereferences the optional. The limits
// themselves pass: latitude 90 with longitude -180 is valid.
bool valid(const std::optional<AMapGeoPoint>& point) {
  return point && std::isfinite(point->latitude) && std::isfinite(point->longitude) &&
         std::fabs(point->latitude) <= 90 && std::fabs(point->longitude) <= 180;
}

// Empty parts are skipped with their separator, so {"", "North", "Springfield"} gives "North,
// Springfield" and all-empty parts give an empty string.
std::string joined(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += ", ";
    text += part;
  }
  return text;
}

AMapPOI toPOI(const CLWorldMap::POI& poi) {
  AMapPOI out;
  // `AMapInputTipsSearch` builds the first field of a tip from the same prefix and id, so the two
  // must change together.
  out.uid = "B0" + std::to_string(poi.id);
  out.name = poi.name;
  out.type = poi.type;
  out.address = poi.address;
  out.city = poi.city;
  out.district = poi.district;
  out.tel = poi.phone;
  out.postcode = poi.postcode;
  out.location = {poi.latitude, poi.longitude};
  out.distance = std::lround(poi.distance);
  return out;
}

// Page numbers count from 1; a page size stays within what the service serves.
void pageOf(const AMapPOISearchBaseRequest& request, long& offset, long& limit) {
  // The request's `offset` is a page size, while the out parameter `offset` is the index of the
  // first result. The size is clamped first because the index is a multiple of it: page 3 at 20
  // per page gives limit 20 and offset 40, and page 0 counts as page 1.
  limit = std::clamp(request.offset, 1L, AMapSearchAPI::kMaxOffset);
  // Both factors are clamped, so the largest index is just under 10^11, which fits a 64-bit
  // `long`.
  offset = (std::clamp(request.page, 1L, AMapSearchAPI::kMaxPage) - 1) * limit;
}

AMapSearchAPI::Shared<AMapPOISearchResponse> toResponse(const CLWorldMap::Page& page) {
  auto response = std::make_shared<AMapPOISearchResponse>();
  // The count is the page's total rather than the number of POIs copied, so it can exceed
  // `pois.size()`.
  response->count = page.total;
  for (const auto& poi : page.pois) response->pois.push_back(toPOI(poi));
  return response;
}

// Even-odd test: a ray runs from the point towards greater longitudes, and each edge it crosses
// flips the answer. In a square from 0 to 10, the point (5, 5) has edges at longitudes 0 and 10 on
// its latitude; only 10 lies ahead, so one flip leaves it inside. At longitude -1 both lie ahead,
// and two flips leave it outside.
bool insidePolygon(const std::vector<AMapGeoPoint>& polygon, double latitude, double longitude) {
  bool inside = false;
  // `j` trails `i` and starts at the last vertex, so the closing edge is tested without the caller
  // repeating the first point. For an empty polygon `size() - 1` wraps round, but the loop body
  // never runs.
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const AMapGeoPoint& a = polygon[i];
    const AMapGeoPoint& b = polygon[j];
    // Using the same strict comparison for both ends makes a vertex on the ray's latitude belong
    // to one side, so a boundary passing through it is not counted twice. It also skips edges of
    // constant latitude, which would divide by zero below.
    if ((a.latitude > latitude) != (b.latitude > latitude) &&
        longitude <
            (b.longitude - a.longitude) * (latitude - a.latitude) / (b.latitude - a.latitude) +
                a.longitude)
      inside = !inside;
  }
  return inside;
}

const std::map<long, const char*>& errorTexts() {
  // Allocated once and not freed, so the table can still be read while other statics are destroyed
  // at exit.
  static const auto* texts = new std::map<long, const char*>{
      {1200, "The requested parameter is illegal"},
      {1800, "Client unknown error, service return result is empty or other error"},
      {1806, "Abnormal connection, usually without network"},
      {3001,
       "No roads can be found near planning points (including starting point, terminal point "
       "and passing point)"},
      {3002, "Route calculation failure is usually caused by road connectivity"},
  };
  return *texts;
}
}  // namespace

// `send` tests the consent when a request is made, so granting it later does not rescue a request
// already refused.
void AMapSearchAPI::updatePrivacyShow_privacyInfo(long show, long info) {
  AMapPrivacyConsent::updatePrivacyShow(show, info);
}

void AMapSearchAPI::updatePrivacyAgree(long agree) {
  AMapPrivacyConsent::updatePrivacyAgree(agree);
}

double AMapSearchAPI::latency() {
  return latencySetting().load();
}

// Negative, infinite and NaN values are ignored and leave the old latency in place; zero is
// accepted. `deliver` reads the value when it queues an answer, so a change does not move answers
// already waiting.
void AMapSearchAPI::setLatency(double seconds) {
  if (std::isfinite(seconds) && seconds >= 0) latencySetting() = seconds;
}

void AMapSearchAPI::resetForTesting() {
  latencySetting() = kDefaultLatency;
}

std::string AMapSearchAPI::errorDescription(long code) {
  auto found = errorTexts().find(code);
  return found != errorTexts().end() ? found->second : "";
}

// Callers name both types explicitly, since a lambda cannot be deduced as a `Work`. `Request` is
// the type the delegate method takes, often a base; the closure captures the concrete request and
// so still reaches its own fields.
template <class Request, class Response>
void AMapSearchAPI::send(Shared<Request> request, Work<Response> work,
                         void (AMapSearchDelegate::*done)(const Shared<Request>&,
                                                          const Shared<Response>&)) {
  // A null request gets no answer, not even a failure. The closures rely on this, as they
  // dereference the request unchecked.
  if (request == nullptr) return;
  long error = 0;
  Shared<Response> response;
  CLWorldMap* map = nullptr;
  // The order decides the code when several conditions fail: without consent and without a network
  // the answer is 1800, not 1806.
  if (!AMapPrivacyConsent::isGranted()) {
    error = kErrorUnknown;
  } else if (!DeviceNetwork::isReachable()) {
    error = kErrorNotConnectedToInternet;
  } else if ((map = CLWorldMap::device()) == nullptr) {
    error = kErrorUnknown;
  } else {
    // Runs before `send` returns, so changing the request's fields while the answer waits does not
    // alter the result.
    response = work(*map, error);
  }
  // A code wins over a response returned beside it, and a null response without a code becomes
  // 1800, so `done` is not called with null.
  if (error != 0 || response == nullptr) {
    const long code = error != 0 ? error : kErrorUnknown;
    deliver([request, code](AMapSearchDelegate& delegate) {
      delegate.AMapSearchRequest_didFailWithError(
          request, NSError::errorWithDomain(kErrorDomain, code, errorDescription(code)));
    });
    return;
  }
  // Calling through the member pointer still dispatches virtually, so the delegate's override
  // runs.
  deliver([request, response, done](AMapSearchDelegate& delegate) {
    (delegate.*done)(request, response);
  });
}

void AMapSearchAPI::deliver(std::function<void(AMapSearchDelegate&)> answer) {
  // A weak reference keeps a waiting answer from prolonging the service's life.
  WeakRef<AMapSearchAPI> weak = std::static_pointer_cast<AMapSearchAPI>(self());
  // The answer remembers the generation it was sent in. One sent at generation 0 is dropped once
  // `cancelAllRequests` makes it 1, while a request sent after that carries 1 and is delivered.
  const long generation = generation_;
  dispatch_after(latency(), dispatch_get_main_queue(), [weak, generation, answer] {
    auto service = weak.lock();
    if (service == nullptr || service->generation_ != generation) return;
    // The delegate is looked up now, so one set after the request was sent receives the answer.
    // The locked pointers hold both delegate and service until the callback returns, even if it
    // lets go of them.
    if (auto delegate = service->delegate_.lock()) answer(*delegate);
  });
}

void AMapSearchAPI::AMapPOIKeywordsSearch(Shared<AMapPOIKeywordsSearchRequest> request) {
  send<AMapPOISearchBaseRequest, AMapPOISearchResponse>(
      request,
      [request](CLWorldMap& map, long&) {
        // This search sets no error of its own: keywords and city go to the map as they are, and
        // an empty page is a successful answer.
        long offset = 0, limit = 0;
        pageOf(*request, offset, limit);
        return toResponse(map.searchInCity(request->keywords, request->city, offset, limit));
      },
      &AMapSearchDelegate::onPOISearchDone_response);
}

void AMapSearchAPI::AMapPOIAroundSearch(Shared<AMapPOIAroundSearchRequest> request) {
  send<AMapPOISearchBaseRequest, AMapPOISearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) -> Shared<AMapPOISearchResponse> {
        // A radius of 0 is accepted. The location must be checked before it is dereferenced below.
        if (!valid(request->location) || request->radius < 0) {
          error = kErrorInvalidParameter;
          return nullptr;
        }
        long offset = 0, limit = 0;
        pageOf(*request, offset, limit);
        // A radius above the maximum is cut to it rather than refused: 80000 searches 50000.
        const double radius = static_cast<double>(std::min(request->radius, kMaxRadius));
        return toResponse(map.searchAround(request->keywords, request->location->latitude,
                                           request->location->longitude, radius, offset, limit));
      },
      &AMapSearchDelegate::onPOISearchDone_response);
}

// Two points are opposite corners of a box; more are a polygon, searched in their box and
// then kept by the ray test.
void AMapSearchAPI::AMapPOIPolygonSearch(Shared<AMapPOIPolygonSearchRequest> request) {
  send<AMapPOISearchBaseRequest, AMapPOISearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) -> Shared<AMapPOISearchResponse> {
        const auto& points = request->polygon.points;
        // One bad point fails the whole request. At least two points are needed, which also makes
        // the iterators from the searches below dereferenceable.
        if (points.size() < 2 || !std::all_of(points.begin(), points.end(), [](auto p) {
              return valid(std::optional<AMapGeoPoint>(p));
            })) {
          error = kErrorInvalidParameter;
          return nullptr;
        }
        // Taking the extremes lets corners come in any order: (31, 121) and (30, 122) give south
        // 30, west 121, north 31 and east 122.
        auto [south, north] = std::minmax_element(
            points.begin(), points.end(), [](auto a, auto b) { return a.latitude < b.latitude; });
        auto [west, east] = std::minmax_element(
            points.begin(), points.end(), [](auto a, auto b) { return a.longitude < b.longitude; });
        long offset = 0, limit = 0;
        pageOf(*request, offset, limit);
        if (points.size() == 2)
          return toResponse(map.searchInBox(request->keywords, south->latitude, west->longitude,
                                            north->latitude, east->longitude, offset, limit));
        // The polygon filter has to run before paging; otherwise pages would come back short and
        // the total would count places outside. So the box is read from its start, with
        // `CLWorldMap::kMaxPage` as the number of results, not a page number like this class's
        // `kMaxPage`.
        CLWorldMap::Page all =
            map.searchInBox(request->keywords, south->latitude, west->longitude, north->latitude,
                            east->longitude, 0, CLWorldMap::kMaxPage);
        std::erase_if(all.pois, [&](const auto& poi) {
          return !insidePolygon(points, poi.latitude, poi.longitude);
        });
        CLWorldMap::Page page{static_cast<long>(all.pois.size()), {}};
        // With 45 places kept and 20 per page, page 3 starts at 40 and copies indices 40 to 44.
        // Page 4 copies nothing, yet succeeds with a count of 45.
        for (long i = offset; i < page.total && i < offset + limit; ++i)
          page.pois.push_back(all.pois[i]);
        return toResponse(page);
      },
      &AMapSearchDelegate::onPOISearchDone_response);
}

void AMapSearchAPI::AMapGeocodeSearch(Shared<AMapGeocodeSearchRequest> request) {
  send<AMapGeocodeSearchRequest, AMapGeocodeSearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) -> Shared<AMapGeocodeSearchResponse> {
        // An address that is empty or only whitespace has no other character to find, so both are
        // refused here.
        if (request->address.find_first_not_of(" \t\r\n") == std::string::npos) {
          error = kErrorInvalidParameter;
          return nullptr;
        }
        auto response = std::make_shared<AMapGeocodeSearchResponse>();
        for (const auto& poi : map.searchInCity(request->address, request->city, 0, 10).pois) {
          AMapGeocode geocode;
          geocode.formattedAddress = joined({poi.address, poi.district, poi.city});
          geocode.city = poi.city;
          geocode.district = poi.district;
          geocode.street = poi.street;
          geocode.number = poi.number;
          geocode.level = "poi";
          geocode.location = {poi.latitude, poi.longitude};
          response->geocodes.push_back(std::move(geocode));
        }
        // The request has no paging, so this counts the geocodes returned, at most the ten asked
        // for. No match is a success with count 0.
        response->count = static_cast<long>(response->geocodes.size());
        return response;
      },
      &AMapSearchDelegate::onGeocodeSearchDone_response);
}

// The street number is the nearest numbered place's; a point far from every place has an
// address without one.
void AMapSearchAPI::AMapReGoecodeSearch(Shared<AMapReGeocodeSearchRequest> request) {
  send<AMapReGeocodeSearchRequest, AMapReGeocodeSearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) -> Shared<AMapReGeocodeSearchResponse> {
        if (!valid(request->location)) {
          error = kErrorInvalidParameter;
          return nullptr;
        }
        const AMapGeoPoint at = *request->location;
        // Unlike the around search, a negative radius becomes 0 instead of an error, and 5000
        // becomes 3000.
        const double radius = static_cast<double>(std::clamp(request->radius, 0L, 3000L));
        AMapReGeocode result;
        for (const auto& poi : map.searchAround("", at.latitude, at.longitude, radius, 0, 10).pois)
          result.pois.push_back(toPOI(poi));
        // The address falls back in steps: the nearest numbered place, then the city and district
        // of the first POI found, then an empty address. All three are successful answers.
        if (auto numbered = map.nearestNumbered(at.latitude, at.longitude, radius)) {
          result.addressComponent = {"", numbered->city, numbered->district,
                                     AMapStreetNumber{numbered->street,
                                                      numbered->number,
                                                      {numbered->latitude, numbered->longitude},
                                                      std::lround(numbered->distance)}};
          // Number and street are combined first so that no comma parts them: "12 High Street,
          // North, Springfield".
          result.formattedAddress = joined(
              {numbered->number + " " + numbered->street, numbered->district, numbered->city});
        } else if (!result.pois.empty()) {
          result.addressComponent = {"", result.pois[0].city, result.pois[0].district, {}};
          result.formattedAddress = joined({result.pois[0].district, result.pois[0].city});
        }
        auto response = std::make_shared<AMapReGeocodeSearchResponse>();
        response->regeocode = std::move(result);
        return response;
      },
      &AMapSearchDelegate::onReGeocodeSearchDone_response);
}

void AMapSearchAPI::AMapInputTipsSearch(Shared<AMapInputTipsSearchRequest> request) {
  send<AMapInputTipsSearchRequest, AMapInputTipsSearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) -> Shared<AMapInputTipsSearchResponse> {
        if (request->keywords.find_first_not_of(" \t\r\n") == std::string::npos) {
          error = kErrorInvalidParameter;
          return nullptr;
        }
        auto response = std::make_shared<AMapInputTipsSearchResponse>();
        for (const auto& poi : map.searchInCity(request->keywords, request->city, 0, 10).pois) {
          // The tip is filled by position, so this order must follow the members of `AMapTip`.
          // City and district run together without a separator, unlike in `joined`.
          response->tips.push_back({"B0" + std::to_string(poi.id), poi.name,
                                    poi.city + poi.district, poi.address,
                                    AMapGeoPoint{poi.latitude, poi.longitude}});
        }
        response->count = static_cast<long>(response->tips.size());
        return response;
      },
      &AMapSearchDelegate::onInputTipsSearchDone_response);
}

namespace {
// Shared frame of the three route searches: it checks the end points, prepares the route, and lets
// `plan` add paths or transits. `error` must be 0 on entry, as `send` provides, because any other
// value afterwards discards the route.
template <class Request>
AMapSearchAPI::Shared<AMapRouteSearchResponse> routeOrError(
    const Request& request, long& error,
    const std::function<void(AMapRoutePlanner&, AMapRoute&, long&)>& plan, CLWorldMap& map) {
  if (!valid(request.origin) || !valid(request.destination)) {
    error = AMapSearchAPI::kErrorInvalidParameter;
    return nullptr;
  }
  AMapRoutePlanner planner(map);
  AMapRoute route;
  // Set before `plan` runs, since the plans read their end points from the route.
  route.origin = *request.origin;
  route.destination = *request.destination;
  const double metres =
      CLGeodesy::distance(route.origin.latitude, route.origin.longitude, route.destination.latitude,
                          route.destination.longitude);
  // The fare uses the straight distance between the points, not the planned path: 13 covers the
  // first 3 km, then 2.3 is added per km. For 10 km that is 13 + 7 * 2.3 = 29.1, rounded to 29;
  // `max` keeps a 2 km trip at 13.
  route.taxiCost = std::round(13 + std::max(0.0, metres / 1000 - 3) * 2.3);
  plan(planner, route, error);
  if (error != 0) return nullptr;
  auto response = std::make_shared<AMapRouteSearchResponse>();
  // A search fills either paths or transits, so the sum is the size of the one in use. It must be
  // taken before the route is moved away.
  response->count = static_cast<long>(route.paths.size() + route.transits.size());
  response->route = std::move(route);
  return response;
}
}  // namespace

void AMapSearchAPI::AMapDrivingV2RouteSearch(Shared<AMapDrivingCalRouteSearchRequest> request) {
  send<AMapRouteSearchBaseRequest, AMapRouteSearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) {
        // The inner closure may capture by reference because `routeOrError` calls it before
        // returning.
        return routeOrError(
            *request, error,
            [&](AMapRoutePlanner& planner, AMapRoute& route, long& failed) {
              auto path = planner.path(route.origin, route.destination,
                                       AMapRoutePlanner::Mode::driving, request->strategy, failed);
              // Without a path the planner has set `failed`, which is `routeOrError`'s `error`, so
              // the empty route is dropped and its code reaches the delegate.
              if (path) route.paths.push_back(std::move(*path));
            },
            map);
      },
      &AMapSearchDelegate::onRouteSearchDone_response);
}

void AMapSearchAPI::AMapWalkingRouteSearch(Shared<AMapWalkingRouteSearchRequest> request) {
  send<AMapRouteSearchBaseRequest, AMapRouteSearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) {
        return routeOrError(
            *request, error,
            [&](AMapRoutePlanner& planner, AMapRoute& route, long& failed) {
              // A walking request carries no strategy, so 0 fills the argument.
              auto path = planner.path(route.origin, route.destination,
                                       AMapRoutePlanner::Mode::walking, 0, failed);
              if (path) route.paths.push_back(std::move(*path));
            },
            map);
      },
      &AMapSearchDelegate::onRouteSearchDone_response);
}

void AMapSearchAPI::AMapTransitRouteSearch(Shared<AMapTransitRouteSearchRequest> request) {
  send<AMapRouteSearchBaseRequest, AMapRouteSearchResponse>(
      request,
      [request](CLWorldMap& map, long& error) {
        return routeOrError(
            *request, error,
            [&](AMapRoutePlanner& planner, AMapRoute& route, long& failed) {
              // The planner's order is kept, so the first transit is the best by the strategy.
              // There may be several, where driving and walking give at most one path.
              route.transits =
                  planner.transits(route.origin, route.destination, request->strategy, failed);
            },
            map);
      },
      &AMapSearchDelegate::onRouteSearchDone_response);
}
