#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/MVRJSOperable.h"
#include "host/MVRNView.h"
#include "platform/maps/MAMapView.h"
#include "plugins/location/pagemap/NXGISOverlay.h"
#include "plugins/location/pagemap/NXMapMarker.h"
#include "plugins/location/pagemap/NXMapOverlay.h"

class NXMapPlugin;

// A page map: an SDK map view inside a native page view, driven by the page's operations
// ("setZoom" ... "getBounds") and writing the map's clicks and region changes into the web
// views that listen (the creating frame, and frames that looked it up by name).
class NXMapView : public MVRNView, public MVRJSOperable {
  OBJC_CLASS(NXMapView, MVRNView);

  static constexpr int kMinZoom = 3;
  static constexpr int kMaxZoom = 19;
  static constexpr double kDefaultLatitude = 39.915136;
  static constexpr double kDefaultLongitude = 116.403865;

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

  void addMarker(const Ref<NXMapMarker>& marker);
  void removeMarker(const Ref<NXMapMarker>& marker);
  void markerChanged(const Ref<NXMapMarker>& marker);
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

 private:
  void setUp(CGRect frame, const Json& options);
  void writeToListeners(const std::string& script) const;

  WeakRef<NXMapPlugin> jsBridge_;
  std::string UUID_;
  std::string webviewId_;
  std::vector<std::string> onEventWebviewIds_;
  Ref<MAMapView> mapView_;
  std::vector<Ref<NXMapMarker>> markers_;
  std::vector<Ref<NXMapOverlay>> shapes_;
  std::vector<Ref<NXGISOverlay>> routes_;
};
