#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/maps/AMapLocationManager.h"
#include "platform/maps/MAAnnotationView.h"
#include "platform/maps/MAGeometry.h"
#include "platform/maps/MAOverlayRenderer.h"
#include "platform/maps/MAPointAnnotation.h"
#include "platform/uikit/UIKitTypes.h"
#include "platform/uikit/UIView.h"

// The map SDK's map view. The camera is a GCJ-02 centre, a zoom level (held within 3...19),
// a rotation (degrees; the heading that points up) and a tilt that is recorded but drawn flat.
// At zoom z one screen point spans 2^(20 - z) map points. Camera moves tell the delegate
// "mapView:regionWillChangeAnimated:" and "mapView:regionDidChangeAnimated:"; animated moves
// run over kAnimationSeconds on the clock.
// Annotation views come from "mapView:viewForAnnotation:" only for annotations inside the
// bounds plus kAnnotationMargin; a view that leaves goes to the reuse queue of its identifier.
// Renderers come from "mapView:rendererForOverlay:" once per overlay and are kept until the
// overlay leaves. Touches: a tap on an annotation view selects it, else a tap within 10 points
// of a base-map place reports it ("mapView:didTouchPois:", `MABaseMap`), else the coordinate
// ("mapView:didSingleTappedAtCoordinate:"); one finger pans, two zoom. Roads and place dots
// are drawn under the overlays.
// Main thread only.
class MAMapView : public UIView {
  OBJC_CLASS(MAMapView, UIView);

  static constexpr double kMinZoomLevel = 3;
  static constexpr double kMaxZoomLevel = 19;
  static constexpr double kAnimationSeconds = 0.25;
  static constexpr double kAnnotationMargin = 60;
  enum OverlayLevel { MAOverlayLevelAboveRoads = 0, MAOverlayLevelAboveLabels = 1 };
  enum MapType { MAMapTypeStandard = 0, MAMapTypeSatellite = 1 };
  enum UserTrackingMode {
    MAUserTrackingModeNone = 0,
    MAUserTrackingModeFollow = 1,
    MAUserTrackingModeFollowWithHeading = 2
  };
  enum MapLanguage { MAMapLanguageZhCN = 0, MAMapLanguageEn = 1 };

  Ref<UIView> initWithFrame(CGRect frame) override;
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  CLLocationCoordinate2D centerCoordinate() const { return centre_; }
  void setCenterCoordinate_animated(CLLocationCoordinate2D centre, bool animated);
  double zoomLevel() const { return zoom_; }
  void setZoomLevel(double zoom) { setZoomLevel_animated(zoom, false); }
  void setZoomLevel_animated(double zoom, bool animated);
  double rotationDegree() const { return rotation_; }
  void setRotationDegree(double degrees);
  double cameraDegree() const { return tilt_; }
  // Held within 0...60.
  void setCameraDegree(double degrees);
  int mapType() const { return mapType_; }
  void setMapType(int type) { mapType_ = type; }
  bool showsScale() const { return showsScale_; }
  void setShowsScale(bool shows) { showsScale_ = shows; }
  bool showsCompass() const { return showsCompass_; }
  void setShowsCompass(bool shows) { showsCompass_ = shows; }
  bool isShowTraffic() const { return showTraffic_; }
  void setShowTraffic(bool shows) { showTraffic_ = shows; }
  bool isRotateEnabled() const { return rotateEnabled_; }
  void setRotateEnabled(bool enabled) { rotateEnabled_ = enabled; }
  // Gestures: one finger pans only while scrolling is on, two zoom only while zooming is on; a
  // gesture tells the delegate "mapView:mapWillMoveByUser:" / "mapView:mapWillZoomByUser:"
  // when it starts and the "Did" forms when it ends (YES: made by the user).
  bool isZoomEnabled() const { return zoomEnabled_; }
  void setZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isRotateCameraEnabled() const { return rotateCameraEnabled_; }
  void setRotateCameraEnabled(bool enabled) { rotateCameraEnabled_ = enabled; }
  // Off: a tap near a place reports the coordinate instead.
  bool isTouchPOIEnabled() const { return touchPOIEnabled_; }
  void setTouchPOIEnabled(bool enabled) { touchPOIEnabled_ = enabled; }
  int userTrackingMode() const { return userTrackingMode_; }
  void setUserTrackingMode_animated(int mode, bool animated);
  // Recorded for the base map; the stand-in draws no buildings, labels or indoor plans.
  bool isShowsBuildings() const { return showsBuildings_; }
  void setShowsBuildings(bool shows) { showsBuildings_ = shows; }
  bool isShowsLabels() const { return showsLabels_; }
  void setShowsLabels(bool shows) { showsLabels_ = shows; }
  bool isShowsIndoorMap() const { return showsIndoorMap_; }
  void setShowsIndoorMap(bool shows) { showsIndoorMap_ = shows; }
  bool isCustomMapStyleEnabled() const { return customMapStyleEnabled_; }
  void setCustomMapStyleEnabled(bool enabled) { customMapStyleEnabled_ = enabled; }
  const std::string& customMapStyleId() const { return customMapStyleId_; }
  void setCustomMapStyleOptions(std::string styleId) { customMapStyleId_ = std::move(styleId); }
  int mapLanguage() const { return mapLanguage_; }
  void setMapLanguage(int language) { mapLanguage_ = language; }
  // Within 3...19; the other bound follows when they would cross, and the zoom is held between.
  double minZoomLevel() const { return minZoom_; }
  void setMinZoomLevel(double zoom);
  double maxZoomLevel() const { return maxZoom_; }
  void setMaxZoomLevel(double zoom);
  bool showsUserLocation() const { return showsUserLocation_; }
  // On: the SDK location manager runs and every fix goes to the delegate as
  // "mapView:didUpdateUserLocation:updatingLocation:" (the GCJ-02 CLLocation, YES), every
  // failure as "mapView:didFailToLocateUserWithError:", and a request for authorization as
  // "mapViewRequireLocationAuth:" with the system manager. Off: the manager stops.
  void setShowsUserLocation(bool shows);
  // The last fix while shown; null before one.
  Ref<CLLocation> userLocation() const { return userLocation_; }

  // Projection, in this view's bounds (`view` null or this view).
  double pointsPerMapPoint() const;
  CGPoint convertCoordinate_toPointToView(CLLocationCoordinate2D coordinate,
                                          const Ref<UIView>& view) const;
  CLLocationCoordinate2D convertPoint_toCoordinateFromView(CGPoint point,
                                                           const Ref<UIView>& view) const;
  CGPoint pointForMapPoint(MAMapPoint point) const;
  MAMapPoint mapPointForPoint(CGPoint point) const;
  MAMapRect visibleMapRect() const;
  double metersPerPointForCurrentZoom() const;
  double metersPerPointForZoomLevel(double zoom) const;

  const std::vector<Ref<MAPointAnnotation>>& annotations() const { return annotations_; }
  void addAnnotation(const Ref<MAPointAnnotation>& annotation);
  void removeAnnotation(const Ref<MAPointAnnotation>& annotation);
  Ref<MAAnnotationView> viewForAnnotation(const Ref<MAPointAnnotation>& annotation) const;
  Ref<MAAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);
  void selectAnnotation_animated(const Ref<MAPointAnnotation>& annotation, bool animated);
  void deselectAnnotation_animated(const Ref<MAPointAnnotation>& annotation, bool animated);
  Ref<MAPointAnnotation> selectedAnnotation() const { return selected_; }
  // Zooms and centres so that every annotation shows.
  void showAnnotations_animated(const std::vector<Ref<MAPointAnnotation>>& annotations,
                                bool animated);
  // The same, fitting them inside the bounds less the insets.
  void showAnnotations_edgePadding_animated(const std::vector<Ref<MAPointAnnotation>>& annotations,
                                            UIEdgeInsets insets, bool animated);

  std::vector<Ref<MAOverlay>> overlays() const;
  void addOverlay(const Ref<MAOverlay>& overlay) {
    addOverlay_level(overlay, MAOverlayLevelAboveLabels);
  }
  void addOverlay_level(const Ref<MAOverlay>& overlay, int level);
  // At `index` of the drawing order (0 first, drawn lowest; past the end: last), above labels.
  void insertOverlay_atIndex(const Ref<MAOverlay>& overlay, unsigned long index);
  void insertOverlay_atIndex_level(const Ref<MAOverlay>& overlay, unsigned long index, int level);
  void removeOverlay(const Ref<MAOverlay>& overlay);
  // The kept renderer, asking the delegate the first time; null without one.
  Ref<MAOverlayRenderer> rendererForOverlay(const Ref<MAOverlay>& overlay);

  void layoutSubviews() override;
  void drawRect(CGRect rect) override;
  // The SDK location manager's delegate calls.
  void amapLocationManager_didUpdateLocation_reGeocode(Ref<AMapLocationManager> manager,
                                                       Ref<CLLocation> location,
                                                       Ref<AMapLocationReGeocode> reGeocode);
  void amapLocationManager_didFailWithError(Ref<AMapLocationManager> manager, Ref<NSError> error);
  void amapLocationManager_doRequireLocationAuth(Ref<AMapLocationManager> manager,
                                                 Ref<CLLocationManager> system);
  void touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;
  void touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) override;

 private:
  struct Placed {
    Ref<MAOverlay> overlay;
    int level;
  };
  Ref<MAMapView> me();
  void moveCamera(CLLocationCoordinate2D centre, double zoom, bool animated);
  void animationStep(unsigned long generation, int step, MAMapPoint from, double fromZoom,
                     MAMapPoint to, double toZoom);
  void finishRegionChange(bool animated);
  void updateAnnotationViews();
  void place(const Ref<MAPointAnnotation>& annotation, CGPoint point);
  void recycle(MAPointAnnotation* annotation);
  Ref<MAAnnotationView> annotationViewAt(CGPoint point) const;
  static bool handlesOwnTaps(const Ref<MAAnnotationView>& view, CGPoint point);
  void drawScaleBar(CGContextRef context) const;
  void drawCompass(CGContextRef context) const;
  void tapped(CGPoint point);
  void beginGesture(bool zoom);
  double clampZoom(double zoom) const;

  WeakRef<NSObject> delegate_;
  CLLocationCoordinate2D centre_{39.915136, 116.403865};
  double zoom_ = 12;
  double rotation_ = 0;
  double tilt_ = 0;
  int mapType_ = MAMapTypeStandard;
  bool showsScale_ = true;
  bool showsCompass_ = true;
  bool showTraffic_ = false;
  bool rotateEnabled_ = true;
  bool showsUserLocation_ = false;
  Ref<AMapLocationManager> locationManager_;
  Ref<CLLocation> userLocation_;
  unsigned long cameraGeneration_ = 0;
  std::vector<Ref<MAPointAnnotation>> annotations_;
  std::map<MAPointAnnotation*, Ref<MAAnnotationView>> views_;
  std::map<std::string, std::vector<Ref<MAAnnotationView>>> reuseQueues_;
  Ref<MAPointAnnotation> selected_;
  std::vector<Placed> overlays_;
  std::map<MAOverlay*, Ref<MAOverlayRenderer>> renderers_;
  // The touch in progress: where it began, where it was last, and whether it moved.
  std::vector<CGPoint> touchStart_;
  std::vector<CGPoint> touchLast_;
  bool touchMoved_ = false;
  bool gestureZooms_ = false;
  bool gestureTold_ = false;
  bool loaded_ = false;
  bool zoomEnabled_ = true;
  bool scrollEnabled_ = true;
  bool rotateCameraEnabled_ = true;
  bool touchPOIEnabled_ = true;
  int userTrackingMode_ = MAUserTrackingModeNone;
  bool showsBuildings_ = true;
  bool showsLabels_ = true;
  bool showsIndoorMap_ = false;
  bool customMapStyleEnabled_ = false;
  std::string customMapStyleId_;
  int mapLanguage_ = MAMapLanguageZhCN;
  double minZoom_ = kMinZoomLevel;
  double maxZoom_ = kMaxZoomLevel;
};
