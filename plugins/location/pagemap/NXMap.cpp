/*
 * Answers a page's map calls: it measures distances, makes map views and overlays, and turns
 * addresses into points and back. Both kinds of geocoding check their arguments, join one queue
 * and call geoReq, which sends the head if nothing is running. Whichever delegate method gets the
 * answer reports it to the head's callback and calls finishHead, which removes the head and
 * schedules the next geoReq. Since one request is out at a time, the front of the queue identifies
 * the caller, so it must not be removed before its answer.
 */
#include "plugins/location/pagemap/NXMap.h"

#include "host/MVRAppContext.h"
#include "host/MVRAppInfo.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/Dispatch.h"
#include "platform/maps/MAResourceImage.h"
#include "plugins/location/pagemap/NXGISRoute.h"
#include "plugins/location/pagemap/NXGISSearch.h"
#include "plugins/location/pagemap/NXMapCircle.h"
#include "plugins/location/pagemap/NXMapCoordinate.h"
#include "plugins/location/pagemap/NXMapMarker.h"
#include "plugins/location/pagemap/NXMapPolygon.h"
#include "plugins/location/pagemap/NXMapPolyline.h"
#include "plugins/location/pagemap/NXMapView.h"

OBJC_IMPLEMENT(NXMap) {
  builder.action<&NXMap::calculateDistance>("calculateDistance:")
      .action<&NXMap::geocode>("geocode:")
      .action<&NXMap::reverseGeocode>("reverseGeocode:");
}

Ref<NSObject> NXMap::init() {
  NXMapPlugin::init();
  setContent("Gaode Maps");
  setSdkErrorURL("https://lbs.amap.com/api/ios-sdk/guide/map-tool/errorcode/");
  return self();
}

void NXMap::calculateDistance(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  // A missing argument reads as null, so a short argument list falls into the checks below instead
  // of indexing past the end.
  auto at = [&](std::size_t i) { return i < args.size() ? args[i] : Json(); };
  std::string callbackId = at(2).is_string() ? at(2).get<std::string>() : "";
  auto from = NXMapCoordinate::pointWithJSON(at(0));
  auto to = NXMapCoordinate::pointWithJSON(at(1));
  if (from == nullptr || to == nullptr) return toErrorCallback_withCode(callbackId, -1);
  // Both coordinates are projected to map points first, because the distance function takes those
  // and not degrees; the result is in metres.
  double metres = MAMetersBetweenMapPoints(MAMapPointForCoordinate(from->point2CLCoordinate()),
                                           MAMapPointForCoordinate(to->point2CLCoordinate()));
  toSucessCallback_withJSON(callbackId, metres);
}

Ref<NXMapView> NXMap::createMapViewWithArgs(const Json& args) {
  // The bundle root is set before the view is built and again for each new view; without an app
  // context it stays as it was.
  if (auto context = appContext()) MAResourceImage::setBundleRoot(context->appInfo()->wwwPath());
  return NXMapView::initViewWithArray(args);
}

// Shapes, routes and searches get their uuid through their initialiser, while a marker gets it
// from a setter after its factory succeeds. An unknown type, or a marker the factory refuses,
// gives null.
Ref<NSObject> NXMap::createOverlayWithUUID_withType_args_inWebview(const std::string& uuid,
                                                                   const std::string& type,
                                                                   const Json& args,
                                                                   const std::string& webview) {
  if (type == "circle") return objc_new<NXMapCircle>()->initWithUUID_args(uuid, args);
  if (type == "polygon") return objc_new<NXMapPolygon>()->initWithUUID_args(uuid, args);
  if (type == "polyline") return objc_new<NXMapPolyline>()->initWithUUID_args(uuid, args);
  if (type == "route") return objc_new<NXGISRoute>()->initWithUUID_args(uuid, args);
  if (type == "search") {
    auto search = objc_new<NXGISSearch>()->initWithUUID(uuid);
    // The search keeps this bridge weakly, so the two objects don't own each other.
    search->setJsBridge(std::static_pointer_cast<NXMapPlugin>(self()));
    return search;
  }
  if (type != "marker") return nullptr;
  auto frame = JSFrameContext();
  auto marker =
      NXMapMarker::markerWithArray_baseURL(args, frame ? frame->baseURL() : "", appContext());
  if (marker == nullptr) return nullptr;
  marker->setUUID(uuid);
  marker->setBelongWebview(webview);
  marker->setCreateWebviewId(webview);
  return marker;
}

NXMap::~NXMap() {
  // The service may outlive the map, so the map stops being its delegate first. The pointer is
  // null before the first request and after the queue has drained.
  if (codeSearch_ != nullptr) codeSearch_->setDelegate(nullptr);
}

void NXMap::geocode(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  auto at = [&](std::size_t i) { return i < args.size() ? args[i] : Json(); };
  NXMapGeoReq request;
  request.callbackId = at(2).is_string() ? at(2).get<std::string>() : "";
  request.address = at(0).is_string() ? at(0).get<std::string>() : "";
  // An address that is missing or not a text has become empty by now and is refused here, so it
  // never takes a place in the queue.
  if (request.address.empty()) return toErrorCallback_withCode(request.callbackId, -1);
  if (at(1).is_object() && at(1).contains("city") && at(1)["city"].is_string())
    request.city = at(1)["city"].get<std::string>();
  geocodeReqs_.push_back(std::move(request));
  geoReq();
}

void NXMap::reverseGeocode(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  auto at = [&](std::size_t i) { return i < args.size() ? args[i] : Json(); };
  const std::string callbackId = at(2).is_string() ? at(2).get<std::string>() : "";
  auto point = NXMapCoordinate::pointWithJSON(at(0));
  if (point == nullptr) return toErrorCallback_withCode(callbackId, -1);
  const Json options = at(1);
  // Without a coordType the point is accepted as it is. If one is given it must be the text gcj02
  // in any letter case; another text, or a number, answers -3 and nothing is queued.
  if (options.is_object() && options.contains("coordType")) {
    const Json& type = options["coordType"];
    if (!type.is_string() || strcasecmp(type.get_ref<const std::string&>().c_str(), "gcj02") != 0)
      return toErrorCallback_withCode(callbackId, -3);
  }
  // Type 1 marks a reverse request; its two texts stay empty because geoReq reads only the
  // coordinate for this type.
  geocodeReqs_.push_back({1, "", "", callbackId, point->point2CLCoordinate()});
  geoReq();
}

// Safe to call at any time: it does nothing while a request is out. With A and B queued, A is
// sent; its answer removes A and a later call sends B; after B's answer the next call finds the
// queue empty and lets the service go.
void NXMap::geoReq() {
  if (codeSearchRuning_) return;
  if (geocodeReqs_.empty()) {
    if (codeSearch_ != nullptr) codeSearch_->setDelegate(nullptr);
    codeSearch_ = nullptr;
    return;
  }
  if (codeSearch_ == nullptr) {
    // The map SDK wants both privacy calls made before a search object is created, so they precede
    // the construction.
    AMapSearchAPI::updatePrivacyShow_privacyInfo(1, 1);
    AMapSearchAPI::updatePrivacyAgree(1);
    codeSearch_ = objc_new<AMapSearchAPI>();
    codeSearch_->setDelegate(std::static_pointer_cast<NXMap>(self()));
  }
  const NXMapGeoReq& head = geocodeReqs_.front();
  // The head stays in the queue while its request is out, because the answer needs its callback id
  // and, for a reverse request, its coordinate.
  if (head.reqType == 1) {
    auto request = std::make_shared<AMapReGeocodeSearchRequest>();
    request->location = AMapGeoPoint{head.coordinate2D.latitude, head.coordinate2D.longitude};
    codeSearch_->AMapReGoecodeSearch(request);
  } else {
    auto request = std::make_shared<AMapGeocodeSearchRequest>();
    request->city = head.city;
    request->address = head.address;
    codeSearch_->AMapGeocodeSearch(request);
  }
  codeSearchRuning_ = true;
}

// The head leaves after its answer; the next request goes out on a later turn, never from
// inside the service's callback.
void NXMap::finishHead() {
  if (!geocodeReqs_.empty()) geocodeReqs_.pop_front();
  codeSearchRuning_ = false;
  // The block holds the map weakly, so a pending turn doesn't keep a released map alive. If a page
  // call sends the next request before this turn comes, the running flag makes the posted geoReq
  // return at once.
  WeakRef<NXMap> weak = std::static_pointer_cast<NXMap>(self());
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto map = weak.lock()) map->geoReq();
  });
}

void NXMap::onGeocodeSearchDone_response(const Shared<AMapGeocodeSearchRequest>&,
                                         const Shared<AMapGeocodeSearchResponse>& response) {
  if (geocodeReqs_.empty()) return;
  const std::string callbackId = geocodeReqs_.front().callbackId;
  // Only the first match is reported, even when the service returns several. No match answers -99,
  // which sets an empty result apart from a failed request.
  if (response != nullptr && !response->geocodes.empty()) {
    const AMapGeocode& first = response->geocodes.front();
    toSucessCallback_withJSON(callbackId, {{"long", first.location.longitude},
                                           {"lat", first.location.latitude},
                                           {"addr", first.formattedAddress},
                                           {"type", "gcj02"}});
  } else {
    toErrorCallback_withCode(callbackId, -99);
  }
  finishHead();
}

// Without a street number the answer keeps the asked point (not 0, 0).
void NXMap::onReGeocodeSearchDone_response(const Shared<AMapReGeocodeSearchRequest>&,
                                           const Shared<AMapReGeocodeSearchResponse>& response) {
  if (geocodeReqs_.empty()) return;
  // This refers to the element inside the queue, so finishHead, which removes it, has to come
  // after its last use.
  const NXMapGeoReq& head = geocodeReqs_.front();
  if (response != nullptr && response->regeocode) {
    const AMapReGeocode& found = *response->regeocode;
    const auto& number = found.addressComponent.streetNumber;
    toSucessCallback_withJSON(
        head.callbackId,
        {{"long", number ? number->location.longitude : head.coordinate2D.longitude},
         {"lat", number ? number->location.latitude : head.coordinate2D.latitude},
         {"addr", found.formattedAddress},
         {"type", "gcj02"}});
  } else {
    toErrorCallback_withCode(head.callbackId, -99);
  }
  finishHead();
}

// Serves both kinds of request, since the callback id comes from the head. A null error is
// reported as code 0 with an empty message.
void NXMap::AMapSearchRequest_didFailWithError(const Shared<AMapSearchObject>&,
                                               const Ref<NSError>& error) {
  if (geocodeReqs_.empty()) return;
  toErrorCallback_withSDKError_withMessage(geocodeReqs_.front().callbackId,
                                           error != nullptr ? error->code() : 0,
                                           error != nullptr ? error->localizedDescription() : "");
  // A failure moves the queue on just as an answer does; otherwise the flag would stay set and
  // later requests would wait forever.
  finishHead();
}
