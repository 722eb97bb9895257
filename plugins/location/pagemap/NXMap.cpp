#include "plugins/location/pagemap/NXMap.h"

#include "host/MVRAppContext.h"
#include "host/MVRAppInfo.h"
#include "host/MVRCoreAppFrame.h"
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
  builder.action<&NXMap::calculateDistance>("calculateDistance:");
}

Ref<NSObject> NXMap::init() {
  NXMapPlugin::init();
  setContent("Gaode Maps");
  setSdkErrorURL("https://lbs.amap.com/api/ios-sdk/guide/map-tool/errorcode/");
  return self();
}

void NXMap::calculateDistance(Ref<NXMethod> method) {
  const Json& args = method->arguments();
  auto at = [&](std::size_t i) { return i < args.size() ? args[i] : Json(); };
  std::string callbackId = at(2).is_string() ? at(2).get<std::string>() : "";
  auto from = NXMapCoordinate::pointWithJSON(at(0));
  auto to = NXMapCoordinate::pointWithJSON(at(1));
  if (from == nullptr || to == nullptr) return toErrorCallback_withCode(callbackId, -1);
  double metres = MAMetersBetweenMapPoints(MAMapPointForCoordinate(from->point2CLCoordinate()),
                                           MAMapPointForCoordinate(to->point2CLCoordinate()));
  toSucessCallback_withJSON(callbackId, metres);
}

Ref<NXMapView> NXMap::createMapViewWithArgs(const Json& args) {
  if (auto context = appContext()) MAResourceImage::setBundleRoot(context->appInfo()->wwwPath());
  return NXMapView::initViewWithArray(args);
}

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
