#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/location/CLLocation.h"
#include "platform/location/CLLocationManager.h"
#include "platform/maps/MAMapView.h"
#include "plugins/location/nativemap/ZVAMapMarker.h"
#include "plugins/location/nativemap/ZVAnnotationViewDelegate.h"
#include "plugins/location/nativemap/ZVCoordinateQuadTree.h"
#include "plugins/location/nativemap/ZVMapProtocol.h"
#include "plugins/location/nativemap/ZVMapShapes.h"

class NSArray;

// The controller behind a native page's map element: makes the map view and is its delegate,
// applies the page's attributes, keeps the page's markers, answers the component's queries
// and commands, moves markers, and turns the map view's callbacks into page events.
//
// Marker tables: markers shown one by one and markers that join clustering, keyed by the text
// of their "id". Both tables live on the serial map queue "zv.map.amap": filing runs there,
// and the main thread reads them by posting to it. Models are parsed and changed on the main
// thread only, where the marker views read them.
class ZVMap : public NSObject, public ZVMapProtocol, public ZVAnnotationViewDelegate {
  OBJC_CLASS(ZVMap, NSObject);
  using Markers = std::map<std::string, Ref<ZVAMapMarker>>;

  ~ZVMap() override;

  // ZVMapProtocol.
  Ref<MAMapView> creatMapview() override;
  void setMapAttribute(const Json& attributes) override;
  Json getCenterLocation() override;
  Json getUserLocation() override;
  Json getRegion() override;
  Json getScale() override;
  Json getSkew() override;
  Json getRotate() override;
  Json setIncludePoints(const Json& options) override;
  Json moveToLocation(const Json& options) override;
  void translateMarker_block(const Json& options, ResultBlock block) override;
  void addGroundOverlay_block(const Json& options, ResultBlock block) override;
  void updateGroundOverlay_block(const Json& options, ResultBlock block) override;
  Json removeGroundOverlay(const Json& options) override;
  Json addMarkers(const Json& options) override;
  Json removeMarkers(const Json& options) override;
  void moveAlong_block(const Json& options, ResultBlock block) override;
  Json configMarkerCluster(const Json& options) override;
  void on_block(const Json& event, PageCallback callback) override;
  void setLocMarkerIcon_block(const Json& iconPath, ResultBlock block) override;
  void updateMarkers() override;
  Ref<WXSDKInstance> weexInstance() const override { return weexInstance_.lock(); }
  void setWeexInstance(const Ref<WXSDKInstance>& instance) override { weexInstance_ = instance; }
  void setEventHandle(EventHandle handle) override { eventHandle_ = std::move(handle); }
  bool rotateCausedByUpdate() const override { return rotateCausedByUpdate_; }
  void setRotateCausedByUpdate(bool caused) override { rotateCausedByUpdate_ = caused; }
  bool skewCausedByUpdate() const override { return skewCausedByUpdate_; }
  void setSkewCausedByUpdate(bool caused) override { skewCausedByUpdate_ = caused; }
  CustomCallouts customCallout() const override { return customCallout_; }
  void setCustomCallout(CustomCallouts callouts) override { customCallout_ = std::move(callouts); }

  // ZVAnnotationViewDelegate.
  void annotationCalloutViewTapped(const Ref<ZVAMapMarker>& annotation) override;
  void annotationLabelTapped(const Ref<ZVAMapMarker>& annotation) override;

  const Ref<MAMapView>& mapView() const { return mapView_; }
  // Files the marker items (clearing both tables first when `clear`); the map shows the result
  // on a later main-thread turn.
  void addMarker_clear(const Json& items, bool clear);
  // Shows the free-standing points, animated, inside the padding.
  void includePoints_padding(const Json& points, UIEdgeInsets padding);
  // The marker filed under the id text, or null. Main thread (it waits for the map queue).
  Ref<ZVAMapMarker> markerForKey(const std::string& key);
  // The markers of each table, read through the map queue.
  std::vector<Ref<ZVAMapMarker>> normalMarkerList();
  std::vector<Ref<ZVAMapMarker>> joinClusterMarkerList();
  // A clustering pass over the cluster-joined markers (the cluster classes' work).
  virtual void updateJoinClusterMarkers();
  // Restyles the cluster an item names by "clusterId" (the cluster classes' work).
  virtual void updateClusterAnnotationStyleWithItem(const Json& item);
  // Rebuilds the cluster tree from the markers; runs on the map queue.
  virtual void buildTreeWithMarkers(const std::vector<Ref<ZVAMapMarker>>& markers);
  // Takes every cluster annotation off the map.
  virtual void removeAllClusterAnnotations();
  const dispatch_queue_t& mapQueue();

  // Map view delegate.
  void mapView_regionWillChangeAnimated(Ref<MAMapView> mapView, bool animated);
  void mapView_regionDidChangeAnimated(Ref<MAMapView> mapView, bool animated);
  void mapView_mapWillMoveByUser(Ref<MAMapView> mapView, bool wasUserAction);
  void mapView_mapDidMoveByUser(Ref<MAMapView> mapView, bool wasUserAction);
  void mapView_mapWillZoomByUser(Ref<MAMapView> mapView, bool wasUserAction);
  void mapView_mapDidZoomByUser(Ref<MAMapView> mapView, bool wasUserAction);
  void mapView_didSingleTappedAtCoordinate(Ref<MAMapView> mapView,
                                           CLLocationCoordinate2D coordinate);
  void mapView_didAnnotationViewTapped(Ref<MAMapView> mapView, Ref<MAAnnotationView> view);
  void mapView_didSelectAnnotationView(Ref<MAMapView> mapView, Ref<MAAnnotationView> view);
  void mapView_didTouchPois(Ref<MAMapView> mapView, Ref<NSArray> pois);
  void mapView_didUpdateUserLocation_updatingLocation(Ref<MAMapView> mapView,
                                                      Ref<CLLocation> location,
                                                      bool updatingLocation);
  void mapViewDidFinishLoadingMap(Ref<MAMapView> mapView);
  void mapViewRequireLocationAuth(Ref<CLLocationManager> manager);
  Ref<MAOverlayRenderer> mapView_rendererForOverlay(Ref<MAMapView> mapView, Ref<MAOverlay> overlay);
  // Marker views for page markers and clusters; none for other annotations.
  Ref<MAAnnotationView> mapView_viewForAnnotation(Ref<MAMapView> mapView,
                                                  Ref<MAPointAnnotation> annotation);
  const ZVMapShapes& shapes() const { return shapes_; }

 protected:
  // Sends the event to the page while a handler is installed.
  void handleMapEvent_params(const std::string& name, const std::optional<Json>& params);
  Ref<ZVMap> me();

  bool clusterEnableDefaultStyle_ = true;
  bool clusterZoomOnClick_ = true;
  double clusterGridSize_ = 60;
  PageCallback markerClusterCreateCallback_;
  PageCallback markerClusterClickCallback_;
  // Made by the first filing that leaves cluster-joined markers; confined to the map queue.
  Ref<ZVCoordinateQuadTree> coordinateQuadTree_;

 private:
  struct Filing;
  void applyAttribute(const std::string& key, const Json& value);
  // `depth`: how many "setting" dictionaries enclose `attributes`.
  void applySetting(const Json& attributes, int depth);
  Ref<ZVAMapMarker> prepareMarker(const Json& item, const std::string& key, Markers& made);
  void finishFiling(std::vector<Ref<ZVAMapMarker>> snapshot);
  void _translateMarker_isMoveAlong_block(const Json& options, bool isMoveAlong,
                                          const ResultBlock& block);
  void regionChangeLater(bool begin);
  void raiseRegionChange(const char* type, const char* causedBy);
  Json markerEvent(const Ref<ZVAMapMarker>& marker) const;
  // Sends a cluster callback with the cluster's id, centre and marker ids, alone or as the one
  // entry of a "clusters" list.
  void _callback_clusterAnnotation(const PageCallback& callback, bool asList,
                                   const Ref<ZVClusterAnnotation>& cluster) const;

  Ref<MAMapView> mapView_;
  WeakRef<WXSDKInstance> weexInstance_;
  EventHandle eventHandle_;
  CustomCallouts customCallout_;
  CLLocationCoordinate2D centerCoordinate_;
  CLLocationCoordinate2D lastUserCoordinate_;
  double rotate_ = 0;
  double skew_ = 0;
  bool rotateCausedByUpdate_ = false;
  bool skewCausedByUpdate_ = false;
  bool canSendRegionchangeEvent_ = false;
  dispatch_queue_t mapQueue_;
  std::once_flag mapQueueOnce_;
  // Confined to mapQueue_.
  Markers normalMarkers_;
  Markers joinClusterMarkers_;
  ZVMapShapes shapes_;
};
