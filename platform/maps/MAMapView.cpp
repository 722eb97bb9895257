/*
 * Runs a map view around a camera: centre_, zoom_ and rotation_ define the conversion between
 * coordinates and view points that drawing, annotations and touches share. Camera changes tell the
 * delegate, alter the state and end in finishRegionChange, which repositions annotation views,
 * asks for a redraw and tells the delegate again. Annotation views are kept near the visible area:
 * place obtains them and recycle queues them for reuse. Overlays are drawn level by level with
 * cached renderers. Touches alter the camera directly, or become a tap if the finger stayed put.
 */
#include "platform/maps/MAMapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSArray.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/maps/MABaseMap.h"
#include "platform/maps/MAResourceImage.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UITouch.h"

namespace {
constexpr int kAnimationSteps = 8;
constexpr double kTapSlop = 10;  // points a finger may wander and still tap

// With y growing downwards a positive angle turns clockwise on screen: (0, -1), which is up,
// turned by 90 becomes (1, 0), which is right.
CGPoint rotated(double x, double y, double degrees) {
  double angle = degrees * M_PI / 180;
  return {x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle)};
}

double distanceBetween(CGPoint a, CGPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The largest 1, 2 or 5 times a power of ten not above `metres`.
double roundScaleLength(double metres) {
  // For 730 metres the power is 100 and 5 * 100 fits, giving 500; for 130 metres 500 and 200 are
  // too long, leaving 100. The logarithm needs a length above zero, which drawScaleBar ensures.
  double power = std::pow(10, std::floor(std::log10(metres)));
  for (double step : {5.0, 2.0, 1.0}) {
    if (step * power <= metres) return step * power;
  }
  return power;
}
}  // namespace

OBJC_IMPLEMENT(MAMapView) {
  builder.method<&MAMapView::drawRect>("drawRect:")
      .method<&MAMapView::amapLocationManager_didUpdateLocation_reGeocode>(
          "amapLocationManager:didUpdateLocation:reGeocode:")
      .method<&MAMapView::amapLocationManager_didFailWithError>(
          "amapLocationManager:didFailWithError:")
      .method<&MAMapView::amapLocationManager_doRequireLocationAuth>(
          "amapLocationManager:doRequireLocationAuth:");
}

void MAMapView::setShowsUserLocation(bool shows) {
  // Setting the same value again returns here, so a running location manager is not replaced by a
  // second one.
  if (shows == showsUserLocation_) return;
  showsUserLocation_ = shows;
  if (!shows) {
    if (locationManager_ != nullptr) locationManager_->stopUpdatingLocation();
    locationManager_ = nullptr;
    userLocation_ = nullptr;
    return;
  }
  locationManager_ = AMapLocationManager::make();
  locationManager_->setDelegate(self());
  locationManager_->startUpdatingLocation();
}

void MAMapView::amapLocationManager_didUpdateLocation_reGeocode(Ref<AMapLocationManager>,
                                                                Ref<CLLocation> location,
                                                                Ref<AMapLocationReGeocode>) {
  // An update that arrives after the switch is turned off is dropped, or it would fill
  // userLocation_ again.
  if (!showsUserLocation_ || location == nullptr) return;
  userLocation_ = location;
  UIDelegateTell(delegate(), "mapView:didUpdateUserLocation:updatingLocation:", me(), location,
                 true);
}

void MAMapView::amapLocationManager_didFailWithError(Ref<AMapLocationManager>, Ref<NSError> error) {
  if (showsUserLocation_)
    UIDelegateTell(delegate(), "mapView:didFailToLocateUserWithError:", me(), error);
}

void MAMapView::amapLocationManager_doRequireLocationAuth(Ref<AMapLocationManager>,
                                                          Ref<CLLocationManager> system) {
  // Passes on the system's location manager, not the map as the other messages do.
  UIDelegateTell(delegate(), "mapViewRequireLocationAuth:", system);
}

Ref<UIView> MAMapView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.96, 0.95, 0.92, 1));
  setClipsToBounds(true);
  return std::static_pointer_cast<UIView>(self());
}

Ref<MAMapView> MAMapView::me() {
  return std::static_pointer_cast<MAMapView>(self());
}

void MAMapView::setCenterCoordinate_animated(CLLocationCoordinate2D centre, bool animated) {
  // An invalid centre is ignored without a delegate message; NaN would otherwise spread from
  // centre_ into the conversions.
  if (!CLLocationCoordinate2DIsValid(centre)) return;
  moveCamera(centre, zoom_, animated);
}

void MAMapView::setZoomLevel_animated(double zoom, bool animated) {
  if (!std::isfinite(zoom)) return;
  moveCamera(centre_, clampZoom(zoom), animated);
}

double MAMapView::clampZoom(double zoom) const {
  return std::clamp(zoom, minZoom_, maxZoom_);
}

void MAMapView::setMinZoomLevel(double zoom) {
  if (!std::isfinite(zoom)) return;
  minZoom_ = std::clamp(zoom, kMinZoomLevel, kMaxZoomLevel);
  // Keeps minZoom_ <= maxZoom_, which std::clamp in clampZoom requires: a clamped minimum of 15
  // over a maximum of 12 makes both 15.
  maxZoom_ = std::max(maxZoom_, minZoom_);
  if (zoom_ < minZoom_) setZoomLevel(minZoom_);
}

void MAMapView::setMaxZoomLevel(double zoom) {
  if (!std::isfinite(zoom)) return;
  maxZoom_ = std::clamp(zoom, kMinZoomLevel, kMaxZoomLevel);
  // The same rule from the other side: a lower maximum pulls the minimum down with it.
  minZoom_ = std::min(minZoom_, maxZoom_);
  if (zoom_ > maxZoom_) setZoomLevel(maxZoom_);
}

void MAMapView::setUserTrackingMode_animated(int mode, bool /*animated*/) {
  if (mode >= MAUserTrackingModeNone && mode <= MAUserTrackingModeFollowWithHeading)
    userTrackingMode_ = mode;
}

void MAMapView::setRotationDegree(double degrees) {
  if (!std::isfinite(degrees)) return;
  UIDelegateTell(delegate(), "mapView:regionWillChangeAnimated:", me(), false);
  // Brings the angle into the range from 0 up to 360: -90 becomes 270 and 450 becomes 90. A single
  // fmod would keep the minus sign.
  rotation_ = std::fmod(std::fmod(degrees, 360) + 360, 360);
  finishRegionChange(false);
}

void MAMapView::setCameraDegree(double degrees) {
  if (!std::isfinite(degrees)) return;
  UIDelegateTell(delegate(), "mapView:regionWillChangeAnimated:", me(), false);
  tilt_ = std::clamp(degrees, 0.0, 60.0);
  finishRegionChange(false);
}

void MAMapView::moveCamera(CLLocationCoordinate2D centre, double zoom, bool animated) {
  // Numbers each camera move. A queued step of an earlier animation finds a different number and
  // stops, so the latest move wins, whether it is animated or not.
  unsigned long generation = ++cameraGeneration_;
  UIDelegateTell(delegate(), "mapView:regionWillChangeAnimated:", me(), animated);
  if (!animated) {
    centre_ = centre;
    zoom_ = zoom;
    return finishRegionChange(false);
  }
  // The first step runs at once, so eight steps have seven waits between them.
  animationStep(generation, 1, MAMapPointForCoordinate(centre_), zoom_,
                MAMapPointForCoordinate(centre), zoom);
}

void MAMapView::animationStep(unsigned long generation, int step, MAMapPoint from, double fromZoom,
                              MAMapPoint to, double toZoom) {
  double t = static_cast<double>(step) / kAnimationSteps;
  // Interpolated on the map plane, not in degrees, so the centre travels in a straight line there;
  // step 4 of 8 is halfway.
  centre_ = MACoordinateForMapPoint({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  zoom_ = fromZoom + (toZoom - fromZoom) * t;
  // t is 1 at the last step, so centre and zoom have arrived before the closing message goes out.
  if (step == kAnimationSteps) return finishRegionChange(true);
  updateAnnotationViews();
  // The queued step holds the map weakly; if the map is released meanwhile, the animation simply
  // ends.
  WeakRef<MAMapView> weak = me();
  dispatch_after(kAnimationSeconds / kAnimationSteps, dispatch_get_main_queue(),
                 [weak, generation, step, from, fromZoom, to, toZoom] {
                   auto map = weak.lock();
                   if (map == nullptr || map->cameraGeneration_ != generation) return;
                   map->animationStep(generation, step + 1, from, fromZoom, to, toZoom);
                 });
}

void MAMapView::finishRegionChange(bool animated) {
  // Views are moved before the delegate is told, so it finds them at their new places.
  updateAnnotationViews();
  setNeedsDisplay();
  UIDelegateTell(delegate(), "mapView:regionDidChangeAnimated:", me(), animated);
}

double MAMapView::pointsPerMapPoint() const {
  // At zoom 20 a map point is one view point, and each level down halves that: zoom 17 gives 1/8,
  // and at zoom 0 the whole world is 256 points wide.
  return std::exp2(zoom_ - 20);
}

CGPoint MAMapView::pointForMapPoint(MAMapPoint point) const {
  MAMapPoint centre = MAMapPointForCoordinate(centre_);
  double scale = pointsPerMapPoint();
  // The offset from the centre is scaled and turned against the rotation: at 90 degrees a place to
  // the east appears straight above the centre.
  CGPoint turned = rotated((point.x - centre.x) * scale, (point.y - centre.y) * scale, -rotation_);
  CGRect area = bounds();
  return {area.origin.x + area.size.width / 2 + turned.x,
          area.origin.y + area.size.height / 2 + turned.y};
}

MAMapPoint MAMapView::mapPointForPoint(CGPoint point) const {
  CGRect area = bounds();
  // Undoes pointForMapPoint: takes off the view's middle, turns the other way and divides by the
  // scale. The two must change together, or taps would land beside what is drawn.
  CGPoint turned = rotated(point.x - area.origin.x - area.size.width / 2,
                           point.y - area.origin.y - area.size.height / 2, rotation_);
  MAMapPoint centre = MAMapPointForCoordinate(centre_);
  double scale = pointsPerMapPoint();
  return {centre.x + turned.x / scale, centre.y + turned.y / scale};
}

CGPoint MAMapView::convertCoordinate_toPointToView(CLLocationCoordinate2D coordinate,
                                                   const Ref<UIView>& view) const {
  CGPoint point = pointForMapPoint(MAMapPointForCoordinate(coordinate));
  // No view, or the map itself, means the map's own space.
  if (view == nullptr || view.get() == this) return point;
  return convertPoint_toView(point, view);
}

CLLocationCoordinate2D MAMapView::convertPoint_toCoordinateFromView(CGPoint point,
                                                                    const Ref<UIView>& view) const {
  if (view != nullptr && view.get() != this) point = convertPoint_fromView(point, view);
  return MACoordinateForMapPoint(mapPointForPoint(point));
}

MAMapRect MAMapView::visibleMapRect() const {
  CGRect area = bounds();
  double right = area.origin.x + area.size.width, bottom = area.origin.y + area.size.height;
  // On a turned map the visible area is a tilted rectangle, so the result is the upright rect
  // around all four corners and can cover more than is seen.
  return MAMapRectBounding({mapPointForPoint(area.origin), mapPointForPoint({right, area.origin.y}),
                            mapPointForPoint({area.origin.x, bottom}),
                            mapPointForPoint({right, bottom})});
}

double MAMapView::metersPerPointForCurrentZoom() const {
  return metersPerPointForZoomLevel(zoom_);
}

double MAMapView::metersPerPointForZoomLevel(double zoom) const {
  // Taken at the centre's latitude, so it is exact there and drifts towards the top and bottom of
  // the view. One level below 20 a view point covers two map points, hence the division.
  return MAMetersPerMapPointAtLatitude(centre_.latitude) / std::exp2(zoom - 20);
}

void MAMapView::addAnnotation(const Ref<MAPointAnnotation>& annotation) {
  // An annotation is held once, judged by identity and not by its coordinate.
  if (annotation == nullptr ||
      std::find(annotations_.begin(), annotations_.end(), annotation) != annotations_.end())
    return;
  annotations_.push_back(annotation);
  // The map owns the annotation and the annotation keeps this observer, so a strong reference back
  // to the map would form a cycle.
  WeakRef<MAMapView> weak = me();
  annotation->setMoveObserver([weak] {
    if (auto map = weak.lock()) map->updateAnnotationViews();
  });
  updateAnnotationViews();
}

void MAMapView::removeAnnotation(const Ref<MAPointAnnotation>& annotation) {
  auto found = std::find(annotations_.begin(), annotations_.end(), annotation);
  if (found == annotations_.end()) return;
  // Done while the view is still in views_, since deselecting tells the view and the delegate only
  // if it finds one there.
  if (selected_ == annotation) deselectAnnotation_animated(annotation, false);
  // Later moves of the annotation no longer reach this map.
  annotation->setMoveObserver(nullptr);
  recycle(annotation.get());
  annotations_.erase(found);
}

Ref<MAAnnotationView> MAMapView::viewForAnnotation(const Ref<MAPointAnnotation>& annotation) const {
  auto found = views_.find(annotation.get());
  return found == views_.end() ? nullptr : found->second;
}

Ref<MAAnnotationView> MAMapView::dequeueReusableAnnotationViewWithIdentifier(
    const std::string& identifier) {
  auto queue = reuseQueues_.find(identifier);
  if (queue == reuseQueues_.end() || queue->second.empty()) return nullptr;
  // The view recycled last is taken first. It is reset on leaving the queue, not on entering it.
  Ref<MAAnnotationView> view = queue->second.back();
  queue->second.pop_back();
  view->prepareForReuse();
  return view;
}

void MAMapView::updateAnnotationViews() {
  // The negative inset widens the area, so a view whose point has just crossed the edge stays
  // while part of it may still show.
  CGRect area = CGRectInset(bounds(), -kAnnotationMargin, -kAnnotationMargin);
  // Runs over a copy, since place may call the delegate, which may add or remove annotations.
  for (const auto& annotation : std::vector(annotations_)) {
    CGPoint point = convertCoordinate_toPointToView(annotation->coordinate(), nullptr);
    if (CGRectContainsPoint(area, point)) {
      place(annotation, point);
    } else {
      recycle(annotation.get());
    }
  }
}

void MAMapView::place(const Ref<MAPointAnnotation>& annotation, CGPoint point) {
  Ref<MAAnnotationView> view = viewForAnnotation(annotation);
  // An annotation that already has a view is just moved; the delegate is asked when there is none.
  if (view == nullptr) {
    view = UIDelegateAsk<Ref<MAAnnotationView>>(delegate(), "mapView:viewForAnnotation:", me(),
                                                annotation)
               .value_or(nullptr);
    if (view == nullptr) {
      view = objc_new<MAAnnotationView>();
      view->initWithAnnotation_reuseIdentifier(annotation, "");
      view->setImage(MAResourceImage::imageNamed("AMap.bundle/images/redPin"));
      // Lifts the pin by half its height so that its foot stands on the point: a 40 point image
      // gets an offset of -20.
      view->setCenterOffset({0, -view->bounds().size.height / 2});
    }
    // A reused view may still carry the annotation it served before.
    view->setAnnotation(annotation);
    views_[annotation.get()] = view;
    // Selection belongs to the annotation and outlasts its view, so a view created for a selected
    // annotation gets the state back without a delegate message.
    if (selected_ == annotation) view->setSelected_animated(true, false);
  }
  CGPoint offset = view->centerOffset();
  // The offset is added in view points after projection, so it does not change with the zoom.
  view->setCenter({point.x + offset.x, point.y + offset.y});
  // A view already on the map is not added again, so it keeps its place in the stacking order.
  if (view->superview().get() != this) addSubview(view);
}

void MAMapView::recycle(MAPointAnnotation* annotation) {
  auto found = views_.find(annotation);
  if (found == views_.end()) return;
  // Held locally, because erasing the entry drops the map's own reference.
  Ref<MAAnnotationView> view = found->second;
  views_.erase(found);
  view->removeFromSuperview();
  // Resets the view but leaves selected_ alone, so that place can restore the selection when the
  // annotation comes back into range.
  if (view->isSelected()) view->setSelected_animated(false, false);
  // Views without an identifier are let go, as no queue could hand them out again.
  if (!view->reuseIdentifier().empty()) reuseQueues_[view->reuseIdentifier()].push_back(view);
}

void MAMapView::selectAnnotation_animated(const Ref<MAPointAnnotation>& annotation, bool animated) {
  if (annotation == nullptr || selected_ == annotation) return;
  // The old selection is dropped first, so the delegate hears of the deselection before the new
  // selection.
  if (selected_ != nullptr) deselectAnnotation_animated(selected_, animated);
  selected_ = annotation;
  Ref<MAAnnotationView> view = viewForAnnotation(annotation);
  // With no view yet the selection is still remembered, and place applies it later; the delegate
  // is told only when there is a view to pass.
  if (view == nullptr) return;
  view->setSelected_animated(true, animated);
  bringSubviewToFront(view);
  UIDelegateTell(delegate(), "mapView:didSelectAnnotationView:", me(), view);
}

void MAMapView::deselectAnnotation_animated(const Ref<MAPointAnnotation>& given, bool animated) {
  // The caller may pass `selected_` itself, which the next lines clear.
  Ref<MAPointAnnotation> annotation = given;
  if (annotation == nullptr || selected_ != annotation) return;
  // Cleared before the view and the delegate are told, so a deselection repeated from a callback
  // returns early.
  selected_ = nullptr;
  Ref<MAAnnotationView> view = viewForAnnotation(annotation);
  if (view == nullptr) return;
  view->setSelected_animated(false, animated);
  UIDelegateTell(delegate(), "mapView:didDeselectAnnotationView:", me(), view);
}

void MAMapView::showAnnotations_animated(const std::vector<Ref<MAPointAnnotation>>& annotations,
                                         bool animated) {
  const CGSize size = bounds().size;
  // Leaves a tenth of the view free on each side.
  const double marginX = size.width * 0.1, marginY = size.height * 0.1;
  showAnnotations_edgePadding_animated(annotations,
                                       UIEdgeInsets{marginY, marginX, marginY, marginX}, animated);
}

void MAMapView::showAnnotations_edgePadding_animated(
    const std::vector<Ref<MAPointAnnotation>>& annotations, UIEdgeInsets insets, bool animated) {
  std::vector<MAMapPoint> points;
  for (const auto& annotation : annotations) {
    if (annotation != nullptr) points.push_back(MAMapPointForCoordinate(annotation->coordinate()));
  }
  if (points.empty()) return;
  MAMapRect rect = MAMapRectBounding(points);
  double zoom = zoom_;
  const CGSize size = bounds().size;
  // At least one point remains even when the insets exceed the view, which keeps the fit below
  // positive.
  const double width = std::max(size.width - insets.left - insets.right, 1.0);
  const double height = std::max(size.height - insets.top - insets.bottom, 1.0);
  // A single point, or several at the same place, has no extent to fit, so the current zoom stays.
  if (rect.width > 0 || rect.height > 0) {
    // A side without extent sets no limit, so the other side decides alone.
    double fit = std::min(rect.width > 0 ? width / rect.width : INFINITY,
                          rect.height > 0 ? height / rect.height : INFINITY);
    // Rounded down to a whole level so that the rect fits: 3000 map points in 300 view points give
    // 0.1, whose log2 is about -3.3, so the zoom before clamping is 16 and the rect takes 187.5
    // points.
    zoom = clampZoom(20 + std::floor(std::log2(fit)));
  }
  // The padded area's centre lies off the view's centre by half the difference of the insets.
  const double scale = std::exp2(zoom - 20);
  // With 100 on the left and 0 on the right the shift is -50: the camera centre goes 50 points
  // west, and on an unturned map the annotations appear 50 points farther right, in the middle of
  // the free area. Infinite insets give no shift.
  const double shiftX =
      std::isfinite(insets.left - insets.right) ? (insets.right - insets.left) / 2 : 0;
  const double shiftY =
      std::isfinite(insets.top - insets.bottom) ? (insets.bottom - insets.top) / 2 : 0;
  moveCamera(MACoordinateForMapPoint({rect.origin.x + rect.width / 2 + shiftX / scale,
                                      rect.origin.y + rect.height / 2 + shiftY / scale}),
             zoom, animated);
}

std::vector<Ref<MAOverlay>> MAMapView::overlays() const {
  std::vector<Ref<MAOverlay>> list;
  for (const auto& placed : overlays_) list.push_back(placed.overlay);
  return list;
}

void MAMapView::addOverlay_level(const Ref<MAOverlay>& overlay, int level) {
  if (overlay == nullptr) return;
  // An overlay is held once; adding it again, even with another level, changes nothing.
  for (const auto& placed : overlays_) {
    if (placed.overlay == overlay) return;
  }
  overlays_.push_back({overlay, level});
  setNeedsDisplay();
}

void MAMapView::insertOverlay_atIndex(const Ref<MAOverlay>& overlay, unsigned long index) {
  insertOverlay_atIndex_level(overlay, index, MAOverlayLevelAboveLabels);
}

void MAMapView::insertOverlay_atIndex_level(const Ref<MAOverlay>& overlay, unsigned long index,
                                            int level) {
  if (overlay == nullptr) return;
  for (const auto& placed : overlays_) {
    if (placed.overlay == overlay) return;
  }
  // An index past the end appends. It counts across both levels, while drawing goes by level
  // first, so it orders overlays within a level.
  overlays_.insert(overlays_.begin() + long(std::min<unsigned long>(index, overlays_.size())),
                   {overlay, level});
  setNeedsDisplay();
}

void MAMapView::removeOverlay(const Ref<MAOverlay>& overlay) {
  std::erase_if(overlays_, [&](const Placed& placed) { return placed.overlay == overlay; });
  // The cache is keyed by address, so an entry left behind could be matched to a later overlay at
  // the same address. Adding this overlay again asks the delegate afresh.
  renderers_.erase(overlay.get());
  setNeedsDisplay();
}

Ref<MAOverlayRenderer> MAMapView::rendererForOverlay(const Ref<MAOverlay>& overlay) {
  bool placed = std::any_of(overlays_.begin(), overlays_.end(),
                            [&](const Placed& entry) { return entry.overlay == overlay; });
  // Keeps overlays that are not on the map from leaving entries in the cache.
  if (!placed) return nullptr;
  auto found = renderers_.find(overlay.get());
  if (found != renderers_.end()) return found->second;
  Ref<MAOverlayRenderer> renderer = UIDelegateAsk<Ref<MAOverlayRenderer>>(
                                        delegate(), "mapView:rendererForOverlay:", me(), overlay)
                                        .value_or(nullptr);
  if (renderer != nullptr) renderer->setMapView(me());
  // A null answer is cached too, so the delegate is not asked again on each draw.
  renderers_[overlay.get()] = renderer;
  return renderer;
}

void MAMapView::layoutSubviews() {
  // New bounds move the middle of the view, from which annotation positions are measured.
  updateAnnotationViews();
  if (loaded_) return;
  // Set before the message is queued, so further layouts do not send it again; the delegate hears
  // it once this layout has returned.
  loaded_ = true;
  WeakRef<MAMapView> weak = me();
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (auto map = weak.lock()) UIDelegateTell(map->delegate(), "mapViewDidFinishLoadingMap:", map);
  });
}

void MAMapView::drawRect(CGRect rect) {
  UIView::drawRect(rect);
  CGContextRef context = UIGraphicsGetCurrentContext();
  if (context == nullptr) return;
  // Painted from back to front: base map, overlays above roads, overlays above labels, then the
  // scale bar and compass.
  MABaseMap::drawInContext(context, *this);
  for (int level : {MAOverlayLevelAboveRoads, MAOverlayLevelAboveLabels}) {
    // Runs over a copy, since fetching a renderer may call the delegate, which may change the
    // overlays.
    for (const auto& placed : std::vector(overlays_)) {
      if (placed.level != level) continue;
      if (auto renderer = rendererForOverlay(placed.overlay))
        renderer->drawInContext(context, *this);
    }
  }
  if (showsScale_) drawScaleBar(context);
  if (showsCompass_) drawCompass(context);
}

void MAMapView::drawScaleBar(CGContextRef context) const {
  double metresPerPoint = metersPerPointForCurrentZoom();
  if (!(metresPerPoint > 0)) return;
  // The bar is at most 80 points long: at 3 metres per point that is 240 metres, rounded down to
  // 200, which draws about 67 points.
  double length = roundScaleLength(80 * metresPerPoint) / metresPerPoint;
  double x = 10, y = bounds().size.height - 12;
  CGContextSaveGState(context);
  CGContextSetRGBStrokeColor(context, 0.2, 0.2, 0.2, 1);
  CGContextSetLineWidth(context, 2);
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, x, y - 5);
  CGContextAddLineToPoint(context, x, y);
  CGContextAddLineToPoint(context, x + length, y);
  CGContextAddLineToPoint(context, x + length, y - 5);
  CGContextStrokePath(context);
  CGContextRestoreGState(context);
}

void MAMapView::drawCompass(CGContextRef context) const {
  double cx = bounds().size.width - 24, cy = 24;
  CGContextSaveGState(context);
  CGContextSetRGBFillColor(context, 1, 1, 1, 0.9);
  CGContextFillEllipseInRect(context, {{cx - 14, cy - 14}, {28, 28}});
  // The origin moves to the compass's middle before the turn, so the needle turns about its own
  // centre. At a rotation of 90 the red tip points left, where north then lies.
  CGContextTranslateCTM(context, cx, cy);
  CGContextRotateCTM(context, -rotation_ * M_PI / 180);
  CGContextSetRGBFillColor(context, 0.86, 0.16, 0.14, 1);
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, 0, -11);
  CGContextAddLineToPoint(context, 4, 0);
  CGContextAddLineToPoint(context, -4, 0);
  CGContextClosePath(context);
  CGContextFillPath(context);
  CGContextSetRGBFillColor(context, 0.4, 0.4, 0.4, 1);
  CGContextBeginPath(context);
  CGContextMoveToPoint(context, 0, 11);
  CGContextAddLineToPoint(context, 4, 0);
  CGContextAddLineToPoint(context, -4, 0);
  CGContextClosePath(context);
  CGContextFillPath(context);
  CGContextRestoreGState(context);
}

bool MAMapView::handlesOwnTaps(const Ref<MAAnnotationView>& view, CGPoint point) {
  // Climbs from the deepest view hit up to the annotation view, which is itself left out; a
  // gesture recognizer on a view in between claims the tap.
  for (Ref<UIView> hit = view->hitTest_withEvent(point, nullptr); hit != nullptr && hit != view;
       hit = hit->superview()) {
    if (!hit->gestureRecognizers().empty()) return true;
  }
  return false;
}

Ref<MAAnnotationView> MAMapView::annotationViewAt(CGPoint point) const {
  const auto& children = subviews();
  // Goes from the last child to the first, so of overlapping views the one in front wins. Hidden
  // and disabled views let the tap through to those behind.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto view = std::dynamic_pointer_cast<MAAnnotationView>(*it);
    if (view == nullptr || view->isHidden() || !view->isEnabled()) continue;
    // A view may answer for more than its frame (a callout above it).
    CGPoint inside = convertPoint_toView(point, view);
    if (view->pointInside_withEvent(inside, nullptr)) return view;
  }
  return nullptr;
}

void MAMapView::touchesBegan_withEvent(const UITouchSet& touches, const Ref<UIEvent>& /*event*/) {
  touchStart_.clear();
  for (const auto& touch : touches) touchStart_.push_back(touch->locationInView(me()));
  // touchStart_ stays fixed to tell a tap from a drag, while touchLast_ follows the fingers to
  // give each step's change.
  touchLast_ = touchStart_;
  touchMoved_ = false;
}

void MAMapView::touchesMoved_withEvent(const UITouchSet& touches, const Ref<UIEvent>& /*event*/) {
  std::vector<CGPoint> now;
  for (const auto& touch : touches) now.push_back(touch->locationInView(me()));
  // When the number of fingers changes, the positions only become the new reference; comparing
  // them across different counts would make the map jump.
  if (now.empty() || touchLast_.size() != now.size()) {
    touchLast_ = now;
    return;
  }
  // Stays set until the next touch begins, so a finger that wanders off and returns is still no
  // tap.
  if (distanceBetween(now[0], touchStart_.empty() ? now[0] : touchStart_[0]) > kTapSlop)
    touchMoved_ = true;
  if (now.size() >= 2) {
    double before = distanceBetween(touchLast_[0], touchLast_[1]);
    double after = distanceBetween(now[0], now[1]);
    if (before > 0 && after > 0) {
      // Set before the check for zooming, so a pinch with zooming turned off does not end as a
      // tap.
      touchMoved_ = true;
      if (!zoomEnabled_) return;
      beginGesture(true);
      // Fingers going from 100 to 200 points apart add log2(2) = 1 level.
      zoom_ = clampZoom(zoom_ + std::log2(after / before));
    }
  } else {
    // Inside the slop touchLast_ is left at the start, so the first scroll after it covers the
    // whole distance and the map catches up with the finger.
    if (!scrollEnabled_ || !touchMoved_) return;
    beginGesture(false);
    MAMapPoint from = mapPointForPoint(touchLast_[0]);
    MAMapPoint to = mapPointForPoint(now[0]);
    MAMapPoint centre = MAMapPointForCoordinate(centre_);
    // The centre moves against the finger, which keeps the same map point under it.
    centre_ = MACoordinateForMapPoint({centre.x - (to.x - from.x), centre.y - (to.y - from.y)});
  }
  touchLast_ = now;
  if (touchMoved_) {
    updateAnnotationViews();
    setNeedsDisplay();
  }
}

void MAMapView::touchesEnded_withEvent(const UITouchSet& touches, const Ref<UIEvent>& event) {
  // The final positions count as one last move before deciding what the touch was.
  touchesMoved_withEvent(touches, event);
  if (gestureTold_) {
    UIDelegateTell(delegate(),
                   gestureZooms_ ? "mapView:mapDidZoomByUser:" : "mapView:mapDidMoveByUser:", me(),
                   true);
    finishRegionChange(false);
  } else if (touchMoved_) {
    // A gesture that could not move the map (its kind is turned off) is no tap either.
  } else if (!touchStart_.empty()) {
    tapped(touchStart_[0]);
  }
  touchStart_.clear();
  touchLast_.clear();
  gestureTold_ = false;
}

void MAMapView::beginGesture(bool zoom) {
  // The first movement of a touch is announced once and fixes its kind, so a drag that becomes a
  // pinch still ends as a move by the user.
  if (gestureTold_) return;
  gestureTold_ = true;
  gestureZooms_ = zoom;
  UIDelegateTell(delegate(), "mapView:regionWillChangeAnimated:", me(), false);
  UIDelegateTell(delegate(),
                 zoom ? "mapView:mapWillZoomByUser:" : "mapView:mapWillMoveByUser:", me(), true);
}

void MAMapView::tapped(CGPoint point) {
  if (Ref<MAAnnotationView> view = annotationViewAt(point)) {
    // A part of the view with its own tap handling (a callout) takes the tap alone.
    if (handlesOwnTaps(view, convertPoint_toView(point, view))) return;
    // Does nothing if the annotation is already selected; the tapped message below goes out either
    // way.
    selectAnnotation_animated(view->annotation(), true);
    UIDelegateTell(delegate(), "mapView:didAnnotationViewTapped:", me(), view);
    return;
  }
  // A tap beside the annotations drops the selection first. A place under it then takes the tap,
  // and the plain coordinate message is sent only if no place was hit.
  if (selected_ != nullptr) deselectAnnotation_animated(selected_, true);
  if (Ref<MATouchPoi> poi = touchPOIEnabled_ ? MABaseMap::poiAtPoint(*this, point) : nullptr) {
    UIDelegateTell(delegate(), "mapView:didTouchPois:", me(), NSArray::arrayWithObjects({poi}));
    return;
  }
  UIDelegateTell(delegate(), "mapView:didSingleTappedAtCoordinate:", me(),
                 convertPoint_toCoordinateFromView(point, nullptr));
}
