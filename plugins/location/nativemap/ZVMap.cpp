/*
 * Drives one map view for a page: JSON options are applied to the view and its markers, queries
 * are answered with result objects, and the map's delegate calls become named page events. Markers
 * live in two tables by id, one for plain markers and one for those that join clusters. The tables
 * and the quad tree built from the second are worked on in the map queue, while the map view is
 * left to the main thread. A marker change therefore runs from the caller to the map queue and
 * back to the main queue, where the annotations are exchanged. creatMapview has to come first,
 * since most calls do nothing or answer with an error while there is no view.
 */
#include "plugins/location/nativemap/ZVMap.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "host/MVRLOG.h"
#include "host/WXConvert.h"
#include "host/ZVOrvoCallbackUtility.h"
#include "platform/foundation/NSArray.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapServices.h"
#include "platform/maps/MATouchPoi.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/location/NXLocationInfo.h"
#include "plugins/location/nativemap/WXConvertZVMap.h"
#include "plugins/location/nativemap/ZVAnnotationView.h"
#include "plugins/location/nativemap/ZVExtend.h"

namespace {

using Json = nlohmann::ordered_json;
using Result = ZVOrvoCallbackUtility;

// Nested "setting" dictionaries are applied up to this depth.
constexpr int kSettingDepth = 8;
// How long a region change waits before it is reported as not made by a gesture.
constexpr double kRegionChangeDelay = 0.1;

// Null covers a missing key, a null value and a non-object alike, so callers need a single test.
const Json* field(const Json& object, const char* key) {
  return ZVExtend::zv_safeObjectForKey(object, key);
}

// A number, or a text that starts with one (as the host converter reads it).
bool isNumeric(const Json& value) {
  if (value.is_number()) return true;
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  // For "12px" strtod moves end past the two digits and the text passes; for "px" or an empty text
  // end stays at the start and it fails.
  return end != text.c_str();
}

Json coordinateJson(CLLocationCoordinate2D coordinate) {
  return Json{{"latitude", coordinate.latitude}, {"longitude", coordinate.longitude}};
}

// A point dictionary with both coordinates, or nothing.
std::optional<CLLocationCoordinate2D> pointOf(const Json& point) {
  const Json* longitude = field(point, "longitude");
  const Json* latitude = field(point, "latitude");
  if (longitude == nullptr || latitude == nullptr) return std::nullopt;
  // The converter takes the longitude first, the reverse of the latitude-first braces used
  // elsewhere in this file. Swapping two doubles would compile without a word.
  return WXConvertZVMap::CLLocationCoordinate2DLongitude_latitude(WXConvert::CGFloat(*longitude),
                                                                  WXConvert::CGFloat(*latitude));
}

// Markers are filed and looked up by this text. Adding, removing and moving all have to go through
// it, or they would miss each other's entries.
std::string keyOf(const Json& id) {
  return WXConvert::NSString(id);
}

}  // namespace

// The strings are the selectors of the map SDK's delegate, with one colon per argument. A new
// delegate method needs an entry here as well as a body.
OBJC_IMPLEMENT(ZVMap) {
  builder.method<&ZVMap::mapView_regionWillChangeAnimated>("mapView:regionWillChangeAnimated:")
      .method<&ZVMap::mapView_regionDidChangeAnimated>("mapView:regionDidChangeAnimated:")
      .method<&ZVMap::mapView_mapWillMoveByUser>("mapView:mapWillMoveByUser:")
      .method<&ZVMap::mapView_mapDidMoveByUser>("mapView:mapDidMoveByUser:")
      .method<&ZVMap::mapView_mapWillZoomByUser>("mapView:mapWillZoomByUser:")
      .method<&ZVMap::mapView_mapDidZoomByUser>("mapView:mapDidZoomByUser:")
      .method<&ZVMap::mapView_didSingleTappedAtCoordinate>("mapView:didSingleTappedAtCoordinate:")
      .method<&ZVMap::mapView_didAnnotationViewTapped>("mapView:didAnnotationViewTapped:")
      .method<&ZVMap::mapView_didSelectAnnotationView>("mapView:didSelectAnnotationView:")
      .method<&ZVMap::mapView_didTouchPois>("mapView:didTouchPois:")
      .method<&ZVMap::mapView_didUpdateUserLocation_updatingLocation>(
          "mapView:didUpdateUserLocation:updatingLocation:")
      .method<&ZVMap::mapViewDidFinishLoadingMap>("mapViewDidFinishLoadingMap:")
      .method<&ZVMap::mapViewRequireLocationAuth>("mapViewRequireLocationAuth:")
      .method<&ZVMap::mapView_rendererForOverlay>("mapView:rendererForOverlay:")
      .method<&ZVMap::mapView_viewForAnnotation>("mapView:viewForAnnotation:");
}

// Gives queued blocks something to take a weak reference from. shared_from_this needs a living
// owner, so this cannot be used in a constructor or in the destructor.
Ref<ZVMap> ZVMap::me() {
  return std::static_pointer_cast<ZVMap>(shared_from_this());
}

ZVMap::~ZVMap() {
  // No map-queue block holds the controller now (each hands its last reference to the main
  // thread), so the tables may be emptied here.
  if (mapView_ != nullptr) {
    for (const Markers* table : {&normalMarkers_, &joinClusterMarkers_}) {
      for (const auto& [key, marker] : *table) mapView_->removeAnnotation(marker);
    }
    // If something else still holds the view, it must not call back into a controller that is
    // gone.
    mapView_->setDelegate(nullptr);
    mapView_->removeFromSuperview();
  }
  normalMarkers_.clear();
  joinClusterMarkers_.clear();
}

// One queue per controller, made on first use. call_once keeps two first callers from making two
// queues, which would break the ordering that protects the marker tables.
const dispatch_queue_t& ZVMap::mapQueue() {
  std::call_once(mapQueueOnce_, [this] { mapQueue_ = dispatch_queue_create("zv.map.amap"); });
  return mapQueue_;
}

// ---- creation and attributes

Ref<MAMapView> ZVMap::creatMapview() {
  // The AMap SDK expects the privacy state before a map view is created, so these two calls stay
  // ahead of the rest.
  AMapPrivacyConsent::updatePrivacyShow(AMapPrivacyConsent::didShow,
                                        AMapPrivacyConsent::didContain);
  // The user's answer is the application's setting, not a constant yes.
  AMapPrivacyConsent::updatePrivacyAgree(NXLocationInfo::mapPrivacyConsent()
                                             ? AMapPrivacyConsent::didAgree
                                             : AMapPrivacyConsent::notAgree);
  auto services = AMapServices::sharedServices();
  services->setEnableHTTPS(true);
  // An empty key is not passed on, which leaves the services with whatever they already hold.
  if (std::string key = NXLocationInfo::amapKey(); !key.empty()) services->setApiKey(key);

  mapView_ = objc_new<MAMapView>();
  mapView_->setDelegate(self());
  // These starting values stand until the page's attributes override them through setMapAttribute
  // or, for the three cluster fields, through configMarkerCluster.
  mapView_->setZoomLevel(16);
  mapView_->setShowsUserLocation(false);
  mapView_->setShowsCompass(false);
  mapView_->setRotateEnabled(false);
  mapView_->setRotateCameraEnabled(false);
  mapView_->setShowTraffic(false);
  mapView_->setShowsScale(false);
  mapView_->setZoomEnabled(true);
  mapView_->setScrollEnabled(true);
  mapView_->setTouchPOIEnabled(true);
  clusterEnableDefaultStyle_ = true;
  clusterZoomOnClick_ = true;
  clusterGridSize_ = 60;
  return mapView_;
}

void ZVMap::setMapAttribute(const Json& attributes) {
  applySetting(attributes, 0);
}

void ZVMap::applySetting(const Json& attributes, int depth) {
  if (!attributes.is_object() || mapView_ == nullptr) return;
  // Keys are applied in this order, not in the page's, so the outcome does not depend on how the
  // dictionary was written. The position of "setting" decides conflicts: a nested value overrides
  // the outer keys listed before it, such as "scale", while outer keys listed after it, such as
  // "maxScale", override the nested ones.
  static const char* const kOrder[] = {"scale",
                                       "showLocation",
                                       "showCompass",
                                       "showScale",
                                       "enableOverlooking",
                                       "enableZoom",
                                       "enableScroll",
                                       "enableRotate",
                                       "enableSatellite",
                                       "enableTraffic",
                                       "rotate",
                                       "skew",
                                       "markers",
                                       "polyline",
                                       "polygons",
                                       "circles",
                                       "controls",
                                       "includePoints",
                                       "setting",
                                       "enableBuilding",
                                       "enablePoi",
                                       "enableIndoorMap",
                                       "minScale",
                                       "maxScale",
                                       "layerStyle"};
  // The centre is applied before the keys, so "includePoints" in the same dictionary has the last
  // word on what is in view.
  if (auto centre = pointOf(attributes)) {
    centerCoordinate_ = *centre;
    mapView_->setCenterCoordinate_animated(*centre, false);
  }
  for (const char* key : kOrder) {
    const Json* value = field(attributes, key);
    if (value == nullptr) continue;
    if (std::string(key) == "setting") {
      // The outer dictionary is depth 0, so with a limit of 8 the nested ones are applied at
      // depths 1 to 7 and a deeper one is ignored. This bounds the recursion on input that the
      // page controls.
      if (depth + 1 < kSettingDepth) applySetting(*value, depth + 1);
      continue;
    }
    applyAttribute(key, *value);
  }
}

void ZVMap::applyAttribute(const std::string& key, const Json& value) {
  MAMapView& map = *mapView_;
  const bool flag = WXConvert::BOOL(value);
  // A lambda, so that the conversion runs only in the branches that have checked isNumeric. Text
  // that is no number then leaves the view as it was, instead of setting it to whatever the
  // converter makes of it.
  const auto number = [&] { return float(WXConvert::CGFloat(value)); };
  if (key == "scale") {
    if (isNumeric(value)) map.setZoomLevel(number());
  } else if (key == "showLocation") {
    // Tracking is switched off first, so that showing the user's position does not make the map
    // follow it.
    map.setUserTrackingMode_animated(MAMapView::MAUserTrackingModeNone, true);
    map.setShowsUserLocation(flag);
  } else if (key == "showCompass") {
    map.setShowsCompass(flag);
  } else if (key == "showScale") {
    map.setShowsScale(flag);
  } else if (key == "enableOverlooking") {
    map.setRotateCameraEnabled(flag);
  } else if (key == "enableZoom") {
    map.setZoomEnabled(flag);
  } else if (key == "enableScroll") {
    map.setScrollEnabled(flag);
  } else if (key == "enableRotate") {
    map.setRotateEnabled(flag);
  } else if (key == "enableSatellite") {
    // A custom style is switched off for either value of the flag, so that the chosen map type
    // shows. "layerStyle" comes later in the order and can switch a style on again.
    map.setCustomMapStyleEnabled(false);
    map.setMapType(flag ? MAMapView::MAMapTypeSatellite : MAMapView::MAMapTypeStandard);
  } else if (key == "enableTraffic") {
    map.setShowTraffic(flag);
  } else if (key == "rotate") {
    if (!isNumeric(value)) return;
    map.setRotationDegree(number());
    // Marks the region change that this causes, so that regionChangeLater reports it as "update".
    // The mark is dropped when an end event finds a new rotation.
    rotateCausedByUpdate_ = true;
  } else if (key == "skew") {
    if (!isNumeric(value)) return;
    map.setCameraDegree(number());
    // The same mark as for the rotation, settled by the camera degree.
    skewCausedByUpdate_ = true;
  } else if (key == "markers") {
    // As an attribute the list replaces the markers on the map; in addMarkers the page chooses
    // through "clear".
    if (value.is_array()) addMarker_clear(value, true);
  } else if (key == "polyline") {
    if (value.is_array()) shapes_.addPolyline(map, value, weexInstance());
  } else if (key == "polygons") {
    if (value.is_array()) shapes_.addPolygon(map, value, weexInstance());
  } else if (key == "circles") {
    if (value.is_array()) shapes_.addCircle(map, value, weexInstance());
  } else if (key == "includePoints") {
    if (value.is_array()) includePoints_padding(value, UIEdgeInsets{});
  } else if (key == "enableBuilding") {
    map.setShowsBuildings(flag);
  } else if (key == "enablePoi") {
    map.setShowsLabels(flag);
  } else if (key == "enableIndoorMap") {
    map.setShowsIndoorMap(flag);
  } else if (key == "minScale") {
    if (isNumeric(value)) map.setMinZoomLevel(number());
  } else if (key == "maxScale") {
    if (isNumeric(value)) map.setMaxZoomLevel(number());
  } else if (key == "layerStyle") {
    map.setCustomMapStyleOptions(WXConvert::NSString(value));
    map.setCustomMapStyleEnabled(true);
  }
}

// ---- queries

Json ZVMap::getCenterLocation() {
  // Here and in the queries below, -100 is the answer when the view, or the position asked of it,
  // is not there.
  if (mapView_ == nullptr) return Result::errorResult(-100);
  // A centre on the equator or the prime meridian is a centre like any other.
  return Result::successResult(coordinateJson(mapView_->centerCoordinate()));
}

Json ZVMap::getUserLocation() {
  Ref<CLLocation> location = mapView_ != nullptr ? mapView_->userLocation() : nullptr;
  if (location == nullptr) return Result::errorResult(-100);
  return Result::successResult(
      Json{{"latitude", location->latitude()}, {"longitude", location->longitude()}});
}

Json ZVMap::getRegion() {
  if (mapView_ == nullptr) return Result::errorResult(-100);
  const CGSize size = mapView_->bounds().size;
  // View coordinates grow downwards, so with north up the bottom left corner is the south-west one
  // and the top right the north-east one. A view of 300 by 500 asks for the points (0, 500) and
  // (300, 0).
  const auto southWest = mapView_->convertPoint_toCoordinateFromView({0, size.height}, nullptr);
  const auto northEast = mapView_->convertPoint_toCoordinateFromView({size.width, 0}, nullptr);
  return Result::successResult(
      Json{{"southwest", coordinateJson(southWest)}, {"northeast", coordinateJson(northEast)}});
}

Json ZVMap::getScale() {
  if (mapView_ == nullptr) return Result::errorResult(-100);
  return Result::successResult(Json{{"scale", mapView_->zoomLevel()}});
}

Json ZVMap::getSkew() {
  if (mapView_ == nullptr) return Result::errorResult(-100);
  return Result::successResult(Json{{"skew", mapView_->cameraDegree()}});
}

Json ZVMap::getRotate() {
  if (mapView_ == nullptr) return Result::errorResult(-100);
  return Result::successResult(Json{{"rotate", mapView_->rotationDegree()}});
}

// ---- commands

Json ZVMap::setIncludePoints(const Json& options) {
  const Json* points = field(options, "points");
  if (points == nullptr || !points->is_array()) return Result::errorResult(-100);
  const Json* padding = field(options, "padding");
  includePoints_padding(*points, WXConvertZVMap::Padding(padding != nullptr ? *padding : Json()));
  // Success means that the list was readable. When no point in it has both coordinates, the call
  // above leaves the view unchanged.
  return Result::success();
}

void ZVMap::includePoints_padding(const Json& points, UIEdgeInsets padding) {
  if (mapView_ == nullptr) return;
  // These annotations only carry coordinates to the showAnnotations calls below; they are not
  // filed in the marker tables and have no id.
  std::vector<Ref<MAPointAnnotation>> annotations;
  for (const Json& point : points) {
    // A point without both coordinates would stretch the view to (0, 0); it is left out.
    auto coordinate = pointOf(point);
    if (!coordinate) continue;
    auto annotation = objc_new<MAPointAnnotation>();
    annotation->setCoordinate(*coordinate);
    annotations.push_back(annotation);
  }
  // With nothing to frame, the view stays where it is.
  if (annotations.empty()) return;
  if (padding == UIEdgeInsets{}) {
    mapView_->showAnnotations_animated(annotations, true);
  } else {
    mapView_->showAnnotations_edgePadding_animated(annotations, padding, true);
  }
}

Json ZVMap::moveToLocation(const Json& options) {
  if (mapView_ == nullptr) return Result::errorResult(-100);
  if (auto target = pointOf(options)) {
    mapView_->setCenterCoordinate_animated(*target, true);
    return Result::success();
  }
  Ref<CLLocation> user = mapView_->userLocation();
  // Without a target the user's position is the goal. That needs the location display switched on
  // as well as a known position.
  if (!mapView_->showsUserLocation() || user == nullptr) return Result::errorResult(-100);
  mapView_->setCenterCoordinate_animated({user->latitude(), user->longitude()}, true);
  return Result::success();
}

// ---- markers

Json ZVMap::addMarkers(const Json& options) {
  const Json* markers = field(options, "markers");
  if (markers == nullptr || !markers->is_array()) return Result::errorResult(-1);
  const Json* clear = field(options, "clear");
  addMarker_clear(*markers, clear != nullptr && WXConvert::BOOL(*clear));
  // The markers are not on the map yet when this is returned: filing and drawing go on through the
  // map queue and the main queue.
  return Result::success();
}

// Updates the marker known under the key, or makes one and enters it in `made`, so an id that
// occurs twice in one list ends as one marker with the second item's values laid over the first's.
// Null means that the item gave no model. `made` is the caller's own table, but its marker objects
// are shared with the filed ones, so an update reaches the marker already on the map.
Ref<ZVAMapMarker> ZVMap::prepareMarker(const Json& item, const std::string& key, Markers& made) {
  Ref<WXSDKInstance> page = weexInstance();
  auto found = made.find(key);
  if (found != made.end()) {
    WXConvertZVMap::updateMarker_info_pixelScaleFactor(found->second->markerModel, item, page);
  } else {
    Ref<ZVMapMarkerModel> model = WXConvertZVMap::Marker_pixelScaleFactor(item, page);
    if (model == nullptr) return nullptr;
    auto marker = objc_new<ZVAMapMarker>();
    marker->markerModel = model;
    found = made.emplace(key, marker).first;
  }
  const Ref<ZVAMapMarker>& marker = found->second;
  // The annotation keeps its own coordinate and title beside the model's, so both are copied again
  // after an update too. A model without a title clears the old one.
  marker->setCoordinate(marker->markerModel->coordinate);
  marker->setTitle(marker->markerModel->title.value_or(""));
  return marker;
}

// A decision taken on the calling thread and carried out on the map queue. joinCluster is fixed at
// preparation time, so the table is chosen by that value even if the model is updated meanwhile.
struct ZVMap::Filing {
  std::string key;
  Ref<ZVAMapMarker> marker;
  bool joinCluster;
};

// Works in three stages: the tables are read in a synchronous block, the markers are prepared on
// the calling thread, and the filing is queued, ending in finishFiling on the main queue. The
// stages are separate because preparing a marker needs the page instance and may restyle a cluster
// on the view, which does not belong on the map queue.
void ZVMap::addMarker_clear(const Json& items, bool clear) {
  std::vector<Ref<ZVAMapMarker>> snapshot;
  Markers known;
  // Waits for filings queued earlier, so `known` includes their markers. Calling this from the map
  // queue itself would deadlock.
  dispatch_sync(mapQueue(), [&] {
    for (const Markers* table : {&normalMarkers_, &joinClusterMarkers_}) {
      for (const auto& [key, marker] : *table) snapshot.push_back(marker);
    }
    // The snapshot is complete before the tables are emptied; otherwise the cleared markers would
    // stay on the map with nothing left that names them.
    if (clear) {
      normalMarkers_.clear();
      joinClusterMarkers_.clear();
    }
    // After a clear this is empty, so an id that was on the map gets a new marker instead of an
    // update of the old one.
    known = joinClusterMarkers_;
    known.insert(normalMarkers_.begin(), normalMarkers_.end());
  });
  std::vector<Filing> filings;
  for (const Json& item : items) {
    // A restyle item no longer ends the list: the markers after it are filed too.
    if (field(item, "clusterId") != nullptr) updateClusterAnnotationStyleWithItem(item);
    const Json* id = field(item, "id");
    // An item with just a "clusterId" ends here; one that carries both ids is restyled and filed.
    if (id == nullptr) continue;
    const std::string key = keyOf(*id);
    if (Ref<ZVAMapMarker> marker = prepareMarker(item, key, known)) {
      filings.push_back({key, marker, marker->markerModel->joinCluster});
    }
  }
  // A weak reference, so that a waiting filing does not keep a closed map alive.
  WeakRef<ZVMap> weak = me();
  dispatch_async(mapQueue(), [weak, filings = std::move(filings), snapshot] {
    Ref<ZVMap> map = weak.lock();
    if (map == nullptr) return;
    for (const Filing& filing : filings) {
      // A marker whose flag flipped leaves the table it was in.
      (filing.joinCluster ? map->normalMarkers_ : map->joinClusterMarkers_).erase(filing.key);
      (filing.joinCluster ? map->joinClusterMarkers_ : map->normalMarkers_)[filing.key] =
          filing.marker;
    }
    // With no joined marker left the old tree simply stays. updateJoinClusterMarkers looks at the
    // table first and then removes the clusters without asking the tree.
    if (!map->joinClusterMarkers_.empty()) {
      std::vector<Ref<ZVAMapMarker>> joined;
      for (const auto& [key, marker] : map->joinClusterMarkers_) joined.push_back(marker);
      map->buildTreeWithMarkers(joined);
    }
    // The reference is moved, not copied. A copy left in this block could be the last to go and
    // would run the destructor, which works on the view, on the map queue.
    dispatch_async(dispatch_get_main_queue(),
                   [map = std::move(map), snapshot] { map->finishFiling(snapshot); });
  });
}

// Takes off what was there before the filing and adds the plain markers of now, so that the map
// asks for their views again and shows updated models. Joined markers are not added here, as they
// appear through their clusters. A marker whose flag changed to joined is in the snapshot but not
// in the plain list, so it leaves the map and comes back as part of a cluster.
void ZVMap::finishFiling(std::vector<Ref<ZVAMapMarker>> snapshot) {
  if (mapView_ == nullptr) return;
  for (const auto& marker : snapshot) mapView_->removeAnnotation(marker);
  for (const auto& marker : normalMarkerList()) mapView_->addAnnotation(marker);
  updateJoinClusterMarkers();
}

Json ZVMap::removeMarkers(const Json& options) {
  const Json* ids = field(options, "markerIds");
  if (ids == nullptr || !ids->is_array()) return Result::errorResult(-1);
  std::vector<Ref<ZVAMapMarker>> plain;
  bool joinedRemoved = false;
  bool joinedLeft = false;
  std::vector<Ref<ZVAMapMarker>> joined;
  // Synchronous, because the lists and flags filled inside are used for the view work right after
  // it.
  dispatch_sync(mapQueue(), [&] {
    for (const Json& id : *ids) {
      const std::string key = keyOf(id);
      if (auto found = normalMarkers_.find(key); found != normalMarkers_.end()) {
        // Plain markers are on the map as themselves and have to be taken off one by one; a joined
        // marker goes when the clusters are worked out again.
        plain.push_back(found->second);
        normalMarkers_.erase(found);
      } else if (joinClusterMarkers_.erase(key) != 0) {
        joinedRemoved = true;
      }
    }
    // Read after the loop. With joined markers 1 and 2, removing 1 leaves one, so the tree is
    // rebuilt and the clusters are refreshed; removing both leaves none, and the clusters are just
    // taken off the map. An id found in neither table changes nothing.
    joinedLeft = !joinClusterMarkers_.empty();
    if (joinedRemoved && joinedLeft) {
      for (const auto& [key, marker] : joinClusterMarkers_) joined.push_back(marker);
      buildTreeWithMarkers(joined);
    }
  });
  if (mapView_ != nullptr) {
    for (const auto& marker : plain) mapView_->removeAnnotation(marker);
  }
  if (joinedRemoved) {
    if (joinedLeft) {
      updateJoinClusterMarkers();
    } else {
      removeAllClusterAnnotations();
    }
  }
  return Result::success();
}

// Waits until there are at least as many custom callouts as plain markers: with three markers,
// calls at one and two callouts return, and the call at three goes on. Removing and adding a
// marker makes the map ask mapView_viewForAnnotation for its view again, which is where the
// callout is attached.
void ZVMap::updateMarkers() {
  std::vector<Ref<ZVAMapMarker>> plain = normalMarkerList();
  if (customCallout_.size() < plain.size() || mapView_ == nullptr) return;
  for (const auto& marker : plain) mapView_->removeAnnotation(marker);
  for (const auto& marker : plain) mapView_->addAnnotation(marker);
  updateJoinClusterMarkers();
}

// The reference is copied out while on the queue, so the marker stays valid even if its table
// entry is erased afterwards.
Ref<ZVAMapMarker> ZVMap::markerForKey(const std::string& key) {
  Ref<ZVAMapMarker> marker;
  dispatch_sync(mapQueue(), [&] {
    if (auto found = normalMarkers_.find(key); found != normalMarkers_.end()) {
      marker = found->second;
    } else if (auto joined = joinClusterMarkers_.find(key); joined != joinClusterMarkers_.end()) {
      marker = joined->second;
    }
  });
  return marker;
}

// Returns a copy, so that the caller can walk it while the table changes. It waits on the map
// queue and so must not be called from it; the same goes for joinClusterMarkerList.
std::vector<Ref<ZVAMapMarker>> ZVMap::normalMarkerList() {
  std::vector<Ref<ZVAMapMarker>> list;
  dispatch_sync(mapQueue(), [&] {
    for (const auto& [key, marker] : normalMarkers_) list.push_back(marker);
  });
  return list;
}

std::vector<Ref<ZVAMapMarker>> ZVMap::joinClusterMarkerList() {
  std::vector<Ref<ZVAMapMarker>> list;
  dispatch_sync(mapQueue(), [&] {
    for (const auto& [key, marker] : joinClusterMarkers_) list.push_back(marker);
  });
  return list;
}

// Reads the view on the calling thread, searches the tree on the map queue, and compares the
// result with what is shown back on the main queue. The view's values are captured up front
// because the map queue must not touch the view. Only the differences are applied.
void ZVMap::updateJoinClusterMarkers() {
  if (mapView_ == nullptr) return;
  if (joinClusterMarkerList().empty()) return removeAllClusterAnnotations();
  const MAMapRect rect = mapView_->visibleMapRect();
  const double zoom = mapView_->zoomLevel();
  // The grid size is in screen points, so the reach grows as the map is zoomed out: 60 points at
  // 2.5 metres a point let a marker join a centre less than 150 metres away.
  const double distance = clusterGridSize_ * mapView_->metersPerPointForZoomLevel(zoom);
  WeakRef<ZVMap> weak = me();
  dispatch_async(mapQueue(), [weak, rect, zoom, distance] {
    Ref<ZVMap> map = weak.lock();
    if (map == nullptr) return;
    std::vector<Ref<ZVClusterAnnotation>> found;
    // The tree is first made when joined markers are filed. Until then `found` stays empty.
    if (map->coordinateQuadTree_ != nullptr) {
      found = map->coordinateQuadTree_->clusteredAnnotationsWithinMapRect_withDistance_andZoomLevel(
          rect, distance, zoom);
    }
    dispatch_async(dispatch_get_main_queue(), [map = std::move(map), found = std::move(found)] {
      if (map->mapView_ == nullptr) return;
      // A cluster found again keeps the object on the map, with its id and any restyling.
      // Equal clusters are counted, not merged: markers on one spot each show from zoom 19.
      std::unordered_map<std::string, long> unmatched;
      // Each shown cluster uses up one count of its key, and what is left over has to be added.
      // With new keys A, A, B and shown keys A, C: the shown A lowers its count from 2 to 1, C
      // starts at 0 and goes, then one A and B are added.
      for (const Ref<ZVClusterAnnotation>& cluster : found) ++unmatched[cluster->equalityKey()];
      std::vector<Ref<ZVClusterAnnotation>> gone;
      for (const Ref<MAPointAnnotation>& shown : map->mapView_->annotations()) {
        auto cluster = std::dynamic_pointer_cast<ZVClusterAnnotation>(shown);
        if (cluster == nullptr) continue;
        long& left = unmatched[cluster->equalityKey()];
        if (left > 0) {
          --left;
        } else {
          gone.push_back(cluster);
        }
      }
      std::vector<Ref<ZVClusterAnnotation>> added;
      for (const Ref<ZVClusterAnnotation>& cluster : found) {
        long& left = unmatched[cluster->equalityKey()];
        if (left > 0) {
          --left;
          added.push_back(cluster);
        }
      }
      dispatch_async(dispatch_get_main_queue(), [map, added, gone] {
        if (map->mapView_ == nullptr) return;
        // New clusters are added before the old ones go, so that an area being regrouped is not
        // empty in between.
        for (const auto& cluster : added) map->mapView_->addAnnotation(cluster);
        for (const auto& cluster : gone) map->mapView_->removeAnnotation(cluster);
      });
    });
  });
}

// Looks for the cluster among the annotations on the map, so an id that has been regrouped or
// scrolled away changes nothing. The model is updated in place; when the cluster has no view at
// the moment, the next one made for it reads the updated model.
void ZVMap::updateClusterAnnotationStyleWithItem(const Json& item) {
  const Json* id = field(item, "clusterId");
  if (id == nullptr || mapView_ == nullptr) return;
  const long clusterId = WXConvert::NSInteger(*id);
  for (const Ref<MAPointAnnotation>& shown : mapView_->annotations()) {
    auto cluster = std::dynamic_pointer_cast<ZVClusterAnnotation>(shown);
    if (cluster == nullptr || cluster->clusterId() != clusterId) continue;
    WXConvertZVMap::updateMarker_info_pixelScaleFactor(cluster->markerModel, item, weexInstance());
    auto view = std::dynamic_pointer_cast<ZVAnnotationView>(mapView_->viewForAnnotation(cluster));
    if (view != nullptr) view->updateInfo();
    return;
  }
}

// Both callers are inside a map-queue block, and the search in updateJoinClusterMarkers is too.
// The tree has no lock of its own, so a new caller has to keep to that queue.
void ZVMap::buildTreeWithMarkers(const std::vector<Ref<ZVAMapMarker>>& markers) {
  if (coordinateQuadTree_ == nullptr) coordinateQuadTree_ = objc_new<ZVCoordinateQuadTree>();
  coordinateQuadTree_->buildTreeWithMarkers(markers);
}

void ZVMap::removeAllClusterAnnotations() {
  if (mapView_ == nullptr) return;
  // Collected first, so that the removals do not disturb the list being walked. Plain markers fail
  // the cast and stay.
  std::vector<Ref<ZVClusterAnnotation>> clusters;
  for (const Ref<MAPointAnnotation>& shown : mapView_->annotations()) {
    if (auto cluster = std::dynamic_pointer_cast<ZVClusterAnnotation>(shown)) {
      clusters.push_back(cluster);
    }
  }
  for (const auto& cluster : clusters) mapView_->removeAnnotation(cluster);
}

// Only the keys present change anything. Nothing is recomputed here: a new grid size shows with
// the next clustering, such as the one after a region change.
Json ZVMap::configMarkerCluster(const Json& options) {
  if (const Json* value = field(options, "enableDefaultStyle")) {
    clusterEnableDefaultStyle_ = WXConvert::BOOL(*value);
  }
  if (const Json* value = field(options, "zoomOnClick")) {
    clusterZoomOnClick_ = WXConvert::BOOL(*value);
  }
  if (const Json* value = field(options, "gridSize"); value != nullptr && isNumeric(*value)) {
    clusterGridSize_ = WXConvert::CGFloat(*value);
  }
  return Result::success();
}

void ZVMap::on_block(const Json& event, PageCallback callback) {
  if (!event.is_string()) return;
  if (event == "markerClusterCreate") {
    // The callback is kept only when the default style is already off, so the page has to send
    // "enableDefaultStyle" false through configMarkerCluster before it registers here. A later
    // registration replaces the earlier one.
    if (!clusterEnableDefaultStyle_) markerClusterCreateCallback_ = std::move(callback);
  } else if (event == "markerClusterClick") {
    markerClusterClickCallback_ = std::move(callback);
  }
}

// ---- moves

void ZVMap::translateMarker_block(const Json& options, ResultBlock block) {
  _translateMarker_isMoveAlong_block(options, false, block);
}

void ZVMap::moveAlong_block(const Json& options, ResultBlock block) {
  _translateMarker_isMoveAlong_block(options, true, block);
}

// Serves both kinds of move with one animation: a "destination" is wrapped as a path of one point,
// a "path" is taken as it is. The block can be called twice, first with the result of the request
// and later with the end of the animation.
void ZVMap::_translateMarker_isMoveAlong_block(const Json& options, bool isMoveAlong,
                                               const ResultBlock& block) {
  const auto answer = [&](const Json& result) {
    if (block) block(result);
  };
  const Json* markerId = field(options, "markerId");
  Json path;
  if (isMoveAlong) {
    if (const Json* along = field(options, "path")) path = *along;
  } else if (const Json* destination = field(options, "destination")) {
    path = Json::array({*destination});
  }
  // A missing "path" or "destination" has left `path` null, which fails the array test.
  if (markerId == nullptr || !path.is_array()) return answer(Result::errorResult(-1));
  Ref<ZVAMapMarker> marker = markerForKey(keyOf(*markerId));
  if (marker == nullptr) return answer(Result::errorResult(-1));
  // AMap plays added move animations one after another, so moves under way are cancelled first, or
  // the new one would wait behind them.
  for (const auto& move : marker->allMoveAnimations()) move->cancel();
  std::vector<CLLocationCoordinate2D> keys;
  for (const Json& point : path) {
    auto coordinate = pointOf(point);
    // One point without both coordinates fails the whole move, so the marker does not travel a
    // shortened path.
    if (!coordinate) return answer(Result::errorResult(-1));
    keys.push_back(*coordinate);
  }
  const Json* duration = field(options, "duration");
  // Milliseconds become seconds, held at zero or above: 2500 gives 2.5, -100 gives 0, and no
  // duration at all gives 1.
  const double seconds =
      duration != nullptr ? std::max(WXConvert::CGFloat(*duration) / 1000, 0.0) : 1;
  const Json* autoRotate = field(options, "autoRotate");
  const Json* rotate = field(options, "rotate");
  // Unless the page says otherwise, the marker turns along a path but not on a single translation.
  marker->markerModel->autoTranslateRotate =
      autoRotate != nullptr ? WXConvert::BOOL(*autoRotate) : isMoveAlong;
  marker->markerModel->translateRotate = rotate != nullptr ? WXConvert::CGFloat(*rotate) : 0;
  // The success answer goes first: a move of no duration ends before the call returns.
  answer(Result::success());
  // `block` is a reference that may be gone when the animation ends, so the callback below holds
  // its own copy.
  ResultBlock ended = block;
  marker
      ->addMoveAnimationWithKeyCoordinates_count_withDuration_withName_completeCallback_stepCallback(
          keys, keys.size(), seconds, "",
          [ended](bool finished) {
            // A cancelled move did not end where the page asked: it hears nothing.
            if (finished && ended) ended(Json{{zv_orvo_callback_type, "animationEnd"}});
          },
          nullptr);
}

// ---- ground overlays and the location icon arrive with the shapes and the image loader

void ZVMap::addGroundOverlay_block(const Json&, ResultBlock block) {
  if (block) block(Result::errorResult(-1));
}

void ZVMap::updateGroundOverlay_block(const Json& options, ResultBlock block) {
  addGroundOverlay_block(options, std::move(block));
}

Json ZVMap::removeGroundOverlay(const Json&) {
  return Result::errorResult(-1);
}

void ZVMap::setLocMarkerIcon_block(const Json& iconPath, ResultBlock block) {
  if (!block) return;
  if (!iconPath.is_string()) return block(Result::errorResult(-1));
  block(Result::errorResult_errorMessage(-100, ""));
}

// ---- events

void ZVMap::handleMapEvent_params(const std::string& name, const std::optional<Json>& params) {
  // Without a registered handler the event is dropped. Empty params stand for an event that has no
  // details, as with "updated".
  if (eventHandle_) eventHandle_(name, params);
}

Json ZVMap::markerEvent(const Ref<ZVAMapMarker>& marker) const {
  // A marker without a model is reported with id 0, so the event still goes out.
  return Json{{"markerId", marker->markerModel != nullptr ? marker->markerModel->_id : 0}};
}

void ZVMap::annotationCalloutViewTapped(const Ref<ZVAMapMarker>& annotation) {
  if (annotation != nullptr) handleMapEvent_params("callouttap", markerEvent(annotation));
}

// A plain marker or a cluster of one sends "labeltap". A cluster of two or more calls the page's
// click callback instead and then, unless the page switched it off, moves the map so that its
// markers fit in view.
void ZVMap::annotationLabelTapped(const Ref<ZVAMapMarker>& annotation) {
  auto cluster = std::dynamic_pointer_cast<ZVClusterAnnotation>(annotation);
  if (cluster == nullptr || cluster->count() < 2) {
    if (annotation != nullptr) handleMapEvent_params("labeltap", markerEvent(annotation));
    return;
  }
  _callback_clusterAnnotation(markerClusterClickCallback_, false, cluster);
  if (!clusterZoomOnClick_ || mapView_ == nullptr) return;
  std::vector<Ref<MAPointAnnotation>> markers(cluster->markers().begin(), cluster->markers().end());
  mapView_->showAnnotations_animated(markers, true);
}

void ZVMap::_callback_clusterAnnotation(const PageCallback& callback, bool asList,
                                        const Ref<ZVClusterAnnotation>& cluster) const {
  if (!callback) return;
  Json ids = Json::array();
  for (const auto& marker : cluster->markers()) {
    ids.push_back(marker->markerModel != nullptr ? marker->markerModel->_id : 0);
  }
  const Json description = {{"clusterId", cluster->clusterId()},
                            {"center", coordinateJson(cluster->coordinate())},
                            {"markerIds", ids}};
  // The create callback gets its single cluster wrapped in a "clusters" list, while the click
  // callback gets the bare description.
  callback(asList ? Json{{"clusters", Json::array({description})}} : description, true);
}

// Decides which marker the view stands for, then takes a view from the matching reuse pool or
// makes one. A cluster of one is drawn as its only marker and so looks like a plain one. An empty
// cluster, or an annotation that is not one of these markers, gets no view from here.
Ref<MAAnnotationView> ZVMap::mapView_viewForAnnotation(Ref<MAMapView> mapView,
                                                       Ref<MAPointAnnotation> annotation) {
  auto marker = std::dynamic_pointer_cast<ZVAMapMarker>(annotation);
  if (marker == nullptr || mapView == nullptr) return nullptr;
  const char* identifier = ZVAnnotationView::kMarkerReuseIdentifier;
  if (auto cluster = std::dynamic_pointer_cast<ZVClusterAnnotation>(marker)) {
    if (cluster->markers().size() < 2) {
      if (cluster->markers().empty()) return nullptr;
      marker = cluster->markers().front();
    } else {
      if (!clusterEnableDefaultStyle_) {
        _callback_clusterAnnotation(markerClusterCreateCallback_, true, cluster);
      }
      // Clusters have their own reuse pool, so that a view set up for a cluster does not come back
      // for a single marker.
      identifier = ZVAnnotationView::kClusterReuseIdentifier;
    }
  }
  auto view = std::dynamic_pointer_cast<ZVAnnotationView>(
      mapView->dequeueReusableAnnotationViewWithIdentifier(identifier));
  if (view == nullptr) {
    view = objc_new<ZVAnnotationView>();
    view->initWithAnnotation_reuseIdentifier(marker, identifier);
    view->setDelegate(me());
  }
  // Needed for both paths, since a reused view still carries its previous marker. For a cluster of
  // one this is the marker inside it, not the annotation that the map asked about.
  view->setAnnotation(marker);
  view->setRealAnnotation(marker);
  // A reused view may still show the callout of its previous marker, which has to leave before
  // another is set. Asking isViewLoaded first avoids loading a view just to remove it.
  const Ref<WXComponent> previous = view->customCallout();
  if (previous != nullptr && previous->isViewLoaded()) previous->view()->removeFromSuperview();
  Ref<WXComponent> callout;
  if (marker->markerModel != nullptr) {
    // Callouts are looked up by the model's id as text, so id 7 is found under "7". When there is
    // none, a null callout is set, which replaces the previous marker's.
    auto found = customCallout_.find(std::to_string(marker->markerModel->_id));
    if (found != customCallout_.end()) callout = found->second;
  }
  view->setCustomCallout(callout);
  view->updateInfo();
  return view;
}

void ZVMap::mapView_didSingleTappedAtCoordinate(Ref<MAMapView>, CLLocationCoordinate2D coordinate) {
  handleMapEvent_params("tap", coordinateJson(coordinate));
}

void ZVMap::mapView_didAnnotationViewTapped(Ref<MAMapView>, Ref<MAAnnotationView> view) {
  auto marker =
      view != nullptr ? std::dynamic_pointer_cast<ZVAMapMarker>(view->annotation()) : nullptr;
  if (marker != nullptr) handleMapEvent_params("markertap", markerEvent(marker));
}

void ZVMap::mapView_didSelectAnnotationView(Ref<MAMapView>, Ref<MAAnnotationView>) {}

void ZVMap::mapView_didTouchPois(Ref<MAMapView>, Ref<NSArray> pois) {
  // Stays an empty object when the list is null or empty, so the event is raised in that case too.
  // Of several touched places the first is reported.
  Json detail = Json::object();
  auto first = pois != nullptr && pois->count() > 0
                   ? std::dynamic_pointer_cast<MATouchPoi>(pois->objectAtIndex(0))
                   : nullptr;
  if (first != nullptr) {
    detail = Json{{"name", first->name()},
                  {"longitude", first->coordinate().longitude},
                  {"latitude", first->coordinate().latitude}};
  }
  handleMapEvent_params("poitap", Json{{"datail", detail}});
}

void ZVMap::mapView_didUpdateUserLocation_updatingLocation(Ref<MAMapView>, Ref<CLLocation> location,
                                                           bool updatingLocation) {
  // In the AMap delegate a false updatingLocation means that only the heading changed, so there is
  // no new position to report.
  if (!updatingLocation || location == nullptr) return;
  const CLLocationCoordinate2D coordinate{location->latitude(), location->longitude()};
  // Repeated updates at the position last reported are dropped, which keeps a user standing still
  // from flooding the page.
  if (WXConvertZVMap::CLLocationCoordinateEqualToCoordinate(coordinate, lastUserCoordinate_)) {
    return;
  }
  lastUserCoordinate_ = coordinate;
  handleMapEvent_params("userlocationchange", coordinateJson(coordinate));
}

void ZVMap::mapViewDidFinishLoadingMap(Ref<MAMapView>) {
  handleMapEvent_params("updated", std::nullopt);
}

void ZVMap::mapViewRequireLocationAuth(Ref<CLLocationManager> manager) {
  if (manager != nullptr) manager->requestAlwaysAuthorization();
}

Ref<MAOverlayRenderer> ZVMap::mapView_rendererForOverlay(Ref<MAMapView>, Ref<MAOverlay> overlay) {
  return shapes_.rendererForOverlay(overlay);
}

// ---- region changes

void ZVMap::raiseRegionChange(const char* type, const char* causedBy) {
  handleMapEvent_params("regionchange", Json{{"type", type}, {"causedBy", causedBy}});
}

// The wait lets a move or zoom callback claim the region change first. If mapWillMoveByUser
// arrives within the 0.1 seconds after a region change began, it clears canSendRegionchangeEvent_
// and raises its own event, and the block here returns without a second one. If none arrives, the
// block reports the change itself.
void ZVMap::regionChangeLater(bool begin) {
  WeakRef<ZVMap> weak = me();
  dispatch_after(kRegionChangeDelay, dispatch_get_main_queue(), [weak, begin] {
    Ref<ZVMap> map = weak.lock();
    if (map == nullptr || !map->canSendRegionchangeEvent_ || map->mapView_ == nullptr) return;
    const bool byUpdate = map->rotateCausedByUpdate_ || map->skewCausedByUpdate_;
    map->raiseRegionChange(begin ? "begin" : "end", byUpdate ? "update"
                                                    : begin  ? "gesture"
                                                             : "drag");
    // A begin leaves the marks alone, so that the end of the same change is still reported as
    // "update".
    if (begin) return;
    // A degree that differs from the one remembered shows that the requested rotation has
    // happened, so its mark is dropped once the event above has used it. With rotate_ at 0 and the
    // map now at 30, rotate_ becomes 30. The skew is looked at when the rotation has not changed.
    if (map->mapView_->rotationDegree() != map->rotate_) {
      map->rotate_ = map->mapView_->rotationDegree();
      map->rotateCausedByUpdate_ = false;
    } else if (map->mapView_->cameraDegree() != map->skew_) {
      map->skew_ = map->mapView_->cameraDegree();
      map->skewCausedByUpdate_ = false;
    }
  });
}

void ZVMap::mapView_regionWillChangeAnimated(Ref<MAMapView>, bool) {
  // A region change starts out unclaimed; this undoes the claim that an earlier move or zoom left
  // behind.
  canSendRegionchangeEvent_ = true;
  regionChangeLater(true);
}

void ZVMap::mapView_regionDidChangeAnimated(Ref<MAMapView>, bool) {
  // Clusters depend on the visible rectangle and the zoom level, and either may have changed,
  // whoever moved the map.
  if (!joinClusterMarkerList().empty()) updateJoinClusterMarkers();
  // The flag is not set again here, so the end of a change claimed by a move or zoom stays silent
  // as well.
  regionChangeLater(false);
}

void ZVMap::mapView_mapWillMoveByUser(Ref<MAMapView>, bool wasUserAction) {
  // Claims the region change, which silences the waiting regionChangeLater blocks; the event is
  // raised here at once instead, as the cause is already known.
  canSendRegionchangeEvent_ = false;
  raiseRegionChange("begin", wasUserAction ? "gesture" : "update");
}

void ZVMap::mapView_mapWillZoomByUser(Ref<MAMapView>, bool wasUserAction) {
  canSendRegionchangeEvent_ = false;
  raiseRegionChange("begin", wasUserAction ? "gesture" : "update");
}

void ZVMap::mapView_mapDidMoveByUser(Ref<MAMapView>, bool wasUserAction) {
  // The claim stays in place, so that the delayed end of the same region change does not repeat
  // this event.
  raiseRegionChange("end", wasUserAction ? "drag" : "update");
}

void ZVMap::mapView_mapDidZoomByUser(Ref<MAMapView>, bool wasUserAction) {
  // A zoom ends as "scale" where a move ends as "drag"; both begin as "gesture".
  raiseRegionChange("end", wasUserAction ? "scale" : "update");
}
