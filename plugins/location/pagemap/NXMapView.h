#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/MVRJSOperable.h"
#include "host/MVRNView.h"
#include "platform/maps/MAMapView.h"
#include "plugins/location/pagemap/NXGISOverlay.h"
#include "plugins/location/pagemap/NXMapMarker.h"
#include "plugins/location/pagemap/NXMapOverlay.h"
#include "plugins/location/pagemap/NXMapZoomControlView.h"

class NXMapPlugin;
class NXMapMarkerView;

// A page map: an SDK map view inside a native page view, driven by the page's operations
// ("setZoom" ... "getBounds") and writing the map's clicks and region changes into the web
// views that listen (the creating frame, and frames that looked it up by name).
class NXMapView : public MVRNView, public MVRJSOperable {
  OBJC_CLASS(NXMapView, MVRNView);

  static constexpr int kMinZoom = 3;
  static constexpr int kMaxZoom = 19;
  static constexpr double kDefaultLatitude = 39.915136;
  static constexpr double kDefaultLongitude = 116.403865;
  static constexpr int kResetZoom = 12;
  static constexpr double kZoomControlMargin = 3;
  // The system maps' web host (route guidance on later systems) and the web maps host
  // (the oldest systems).
  static constexpr const char* kSystemMapsHost = "maps.apple.com";
  static constexpr const char* kWebMapsHost = "maps.google.com";

  // [options, left, top, width, height] or [options]; null for a null array.
  static Ref<NXMapView> initViewWithArray(const Json& args);

  Ref<NXMapPlugin> jsBridge() const { return jsBridge_.lock(); }
  void setJsBridge(const Ref<NXMapPlugin>& bridge) { jsBridge_ = bridge; }
  const std::string& UUID() const { return UUID_; }
  void setUUID(std::string uuid) { UUID_ = std::move(uuid); }
  const std::string& webviewId() const { return webviewId_; }
  void setWebviewId(std::string id) { webviewId_ = std::move(id); }
  void addEvtCallbackId(const std::string& webviewId);
  const Ref<MAMapView>& mapView() const { return mapView_; }
  int zoomLevel() const;
  // 0 "static" (scrolls with the page), 1 "absolute".
  int positionType() const { return positionType_; }
  const Ref<NXMapZoomControlView>& zoomControlView() const { return zoomControlView_; }
  // The last fix stored for the page; null before one.
  Ref<CLLocation> userLocation() const { return userLocation_; }
  // Route guidance in the system maps: [destination point, destination name, start point].
  static void openSysMap(const Json& args);

  std::optional<Json> performJSOperation(const std::string& op, const Json& args) override;
  Json setZoomJS(const Json& args);
  Json setCenterJS(const Json& args);
  Json centerAndZoomJS(const Json& args);
  Json getCurrentCenterJS(const Json& args);
  Json showJS(const Json& args);
  Json hideJS(const Json& args);
  Json resizeJS(const Json& args);
  Json setMapTypeJS(const Json& args);
  Json addOverlayJS(const Json& args);
  Json removeOverlayJS(const Json& args);
  Json clearOverlaysJS(const Json& args);
  Json resetJS(const Json& args);
  Json getBoundsJS(const Json& args);
  Json getUserLocationJS(const Json& args);
  Json showZoomControlsJS(const Json& args);
  Json showUserLocationJS(const Json& args);
  Json setTrafficJS(const Json& args);
  // The page's styles: "center", "zoom", "type", "traffic", "zoomControls", then the frame
  // keys "top", "left", "width", "height", "position". A non-dictionary counts as empty.
  void setStyles(const Json& styles) override;
  void showZoomControl();
  void hideZoomControl();

  void addMarker(const Ref<NXMapMarker>& marker);
  void removeMarker(const Ref<NXMapMarker>& marker);
  // The marker's view on this map follows its record: draggable and hidden always, the
  // label, icon or bubble parts named.
  void markerViewReload(const Ref<NXMapMarker>& marker, bool label, bool icon, bool bubble);
  // Shapes: listed while on the map, drawn while shown.
  void addMapOverlay(const Ref<NXMapOverlay>& shape);
  void removeMapOverlay(const Ref<NXMapOverlay>& shape);
  void setMapOverlay_isVisable(const Ref<NXMapOverlay>& shape, bool visible);
  Ref<MAOverlayRenderer> viewForOverlay(const Ref<NXMapOverlay>& shape);
  // Routes: their node markers and, while shown, their line.
  void addGISOverlay(const Ref<NXGISOverlay>& route);
  void removeGISOverlay(const Ref<NXGISOverlay>& route);
  void removeAllOverlay();
  // Takes the map off the screen; the ids of the objects that were on it.
  std::vector<std::string> close();

  void layoutSubviews() override;
  // SDK delegate.
  Ref<MAAnnotationView> mapView_viewForAnnotation(Ref<MAMapView> map,
                                                  Ref<MAPointAnnotation> annotation);
  Ref<MAOverlayRenderer> mapView_rendererForOverlay(Ref<MAMapView> map, Ref<MAOverlay> overlay);
  void mapView_regionDidChangeAnimated(Ref<MAMapView> map, bool animated);
  void mapView_didSingleTappedAtCoordinate(Ref<MAMapView> map, CLLocationCoordinate2D point);
  void mapView_didAnnotationViewTapped(Ref<MAMapView> map, Ref<MAAnnotationView> view);
  void mapView_didSelectAnnotationView(Ref<MAMapView> map, Ref<MAAnnotationView> view);
  void mapView_didDeselectAnnotationView(Ref<MAMapView> map, Ref<MAAnnotationView> view);
  void mapView_didUpdateUserLocation_updatingLocation(Ref<MAMapView> map, Ref<CLLocation> location,
                                                      bool updating);
  void mapView_didFailToLocateUserWithError(Ref<MAMapView> map, Ref<NSError> error);
  void mapViewRequireLocationAuth(Ref<CLLocationManager> manager);

 private:
  void setUp(CGRect frame, const Json& options);
  void writeToListeners(const std::string& script) const;
  void placeZoomControl();
  void zoomChanged();
  void setFrameStyles(const Json& styles);
  bool mayReceive(const std::string& webview) const;
  void answerWaiters(const std::function<std::string(const std::string&)>& script);
  static void applyMarkerState(const Ref<NXMapMarkerView>& view, const Ref<NXMapMarker>& marker);

  WeakRef<NXMapPlugin> jsBridge_;
  std::string UUID_;
  std::string webviewId_;
  std::vector<std::string> onEventWebviewIds_;
  Ref<MAMapView> mapView_;
  Ref<NXMapZoomControlView> zoomControlView_;
  Ref<CLLocation> userLocation_;
  int positionType_ = 0;
  // Waiting user-location requests: callback id -> web view id (empty: the bridge's frame).
  std::map<std::string, std::string> jsCallbackIdDict_;
  std::vector<Ref<NXMapMarker>> markers_;
  std::vector<Ref<NXMapOverlay>> shapes_;
  std::vector<Ref<NXGISOverlay>> routes_;
};
