/*
 * Drives a map view through its public calls and simulated gestures, and checks projection, zoom
 * limits, animation, view reuse and overlay drawing. The map asks its delegate for annotation
 * views and overlay renderers and tells it of region changes, taps and selections; the delegate
 * here counts and logs these, and the tests compare the logs with the map's own state. The fixture
 * uses a 400 by 300 map, so the centre coordinate sits at point (200, 150). Animated moves advance
 * only when a test runs the loop, which makes their order exact.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/maps/MACircleRenderer.h"
#include "platform/maps/MAMapView.h"
#include "platform/maps/MAPolygonRenderer.h"
#include "platform/maps/MAPolylineRenderer.h"
#include "platform/maps/MAResourceImage.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {
// A map delegate that makes reusable views, hands out the renderer it was given, and
// records what the map told it.
class MapRecorder : public NSObject {
  OBJC_CLASS(MapRecorder, NSObject);
  // Takes a queued view first and makes one only when the queue has none, so asked minus made is
  // the number of reuses.
  Ref<MAAnnotationView> viewFor(Ref<MAMapView> map, Ref<MAPointAnnotation> annotation) {
    ++asked;
    auto view = map->dequeueReusableAnnotationViewWithIdentifier("pin");
    if (view == nullptr) {
      ++made;
      view = objc_new<MAAnnotationView>();
      view->initWithAnnotation_reuseIdentifier(annotation, "pin");
      view->setImage(MAResourceImage::imageNamed("AMap.bundle/images/redPin"));
      // Half the height upwards puts the bottom edge, not the middle, on the coordinate. The image
      // is set first because the offset is worked out from the view's bounds.
      view->setCenterOffset({0, -view->bounds().size.height / 2});
    }
    return view;
  }
  // Knows circles, polygons and polylines; an overlay of another kind would leave the renderer
  // null for the setters below. Opaque blue fill and red stroke let a single pixel tell the inside
  // of a shape from its line.
  Ref<MAOverlayRenderer> rendererFor(Ref<MAMapView>, Ref<MAOverlay> overlay) {
    ++renderersAsked;
    Ref<MAOverlayRenderer> renderer;
    if (auto circle = std::dynamic_pointer_cast<MACircle>(overlay)) {
      renderer = MACircleRenderer::rendererWithCircle(circle);
    } else if (auto polygon = std::dynamic_pointer_cast<MAPolygon>(overlay)) {
      renderer = MAPolygonRenderer::rendererWithPolygon(polygon);
    } else if (auto line = std::dynamic_pointer_cast<MAPolyline>(overlay)) {
      renderer = MAPolylineRenderer::rendererWithPolyline(line);
    }
    renderer->setFillColor(UIColor::colorWithRed_green_blue_alpha(0, 0, 1, 1));
    renderer->setStrokeColor(UIColor::colorWithRed_green_blue_alpha(1, 0, 0, 1));
    renderer->setLineWidth(6);
    return renderer;
  }
  void willChange(Ref<MAMapView>, bool) { events.push_back("will"); }
  void didChange(Ref<MAMapView>, bool animated) {
    events.push_back(animated ? "did animated" : "did");
  }
  void tapped(Ref<MAMapView>, CLLocationCoordinate2D coordinate) { taps.push_back(coordinate); }
  void selected(Ref<MAMapView>, Ref<MAAnnotationView>) { events.push_back("select"); }
  int asked = 0;
  int made = 0;
  int renderersAsked = 0;
  std::vector<std::string> events;
  std::vector<CLLocationCoordinate2D> taps;
};

constexpr CLLocationCoordinate2D kCentre{39.915, 116.404};

class MAMapViewTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    MAResourceImage::resetForTesting();
    recorder_ = objc_new<MapRecorder>();
    map_ = objc_new<MAMapView>();
    map_->initWithFrame({{0, 0}, {400, 300}});
    map_->setDelegate(recorder_);
    map_->setShowsScale(false);
    map_->setShowsCompass(false);
    map_->setZoomLevel(16);
    map_->setCenterCoordinate_animated(kCentre, false);
    // The calls above move the map with the delegate already attached, so their events are dropped
    // and each test starts with an empty log.
    recorder_->events.clear();
  }
  Ref<MAPointAnnotation> annotationAt(double latitude, double longitude) {
    auto annotation = objc_new<MAPointAnnotation>();
    annotation->setCoordinate({latitude, longitude});
    return annotation;
  }
  // Takes whole pixels: a fractional view coordinate passed here loses its fraction.
  fixtures::Rgb pixel(int x, int y) {
    return fixtures::pixelAt(UIViewRenderer::imageOfView(map_, 1)->pixels(), x, y);
  }
  Ref<MapRecorder> recorder_;
  Ref<MAMapView> map_;
};
}  // namespace

OBJC_IMPLEMENT(MapRecorder) {
  builder.method<&MapRecorder::viewFor>("mapView:viewForAnnotation:")
      .method<&MapRecorder::rendererFor>("mapView:rendererForOverlay:")
      .method<&MapRecorder::willChange>("mapView:regionWillChangeAnimated:")
      .method<&MapRecorder::didChange>("mapView:regionDidChangeAnimated:")
      .method<&MapRecorder::tapped>("mapView:didSingleTappedAtCoordinate:")
      .method<&MapRecorder::selected>("mapView:didSelectAnnotationView:");
}

TEST(MAGeometryTest, MapPointsSpanTheWorldAndComeBack) {
  // Map points start at longitude -180 and at the northern latitude limit, so x grows eastwards
  // and y grows southwards, with the equator at half the world's size.
  EXPECT_DOUBLE_EQ(MAMapPointForCoordinate({0, -180}).x, 0);
  EXPECT_DOUBLE_EQ(MAMapPointForCoordinate({0, 0}).y, kMAMapWorldSize / 2);
  EXPECT_NEAR(MAMapPointForCoordinate({kMAMaxLatitude, 0}).y, 0, 1e-3);
  CLLocationCoordinate2D back = MACoordinateForMapPoint(MAMapPointForCoordinate(kCentre));
  EXPECT_NEAR(back.latitude, kCentre.latitude, 1e-9);
  EXPECT_NEAR(back.longitude, kCentre.longitude, 1e-9);
  // A kilometre east of the centre is about a kilometre of map points away.
  double metres = MAMetersBetweenMapPoints(MAMapPointForCoordinate(kCentre),
                                           MAMapPointForCoordinate({kCentre.latitude, 116.41571}));
  // At this latitude a degree of longitude is about 85.4 km, so the 0.01171 degrees between the
  // two points come to about 1000 m.
  EXPECT_NEAR(metres, 1000, 10);
}

TEST_F(MAMapViewTest, ZoomIsHeldWithinItsRange) {
  // The rows run in order on one map. Values out of range are clamped, while NAN and -INFINITY are
  // ignored and leave the 12.5 of the row before, so moving rows changes what they must expect.
  struct Case {
    double asked, kept;
  } cases[] = {{0, 3}, {25, 19}, {12.5, 12.5}, {NAN, 12.5}, {-INFINITY, 12.5}};
  for (const Case& c : cases) {
    map_->setZoomLevel(c.asked);
    EXPECT_EQ(map_->zoomLevel(), c.kept) << c.asked;
  }
}

TEST_F(MAMapViewTest, ProjectionHoldsUnderRotation) {
  // East of the centre appears to the right, then, with the map turned to face east, above.
  CLLocationCoordinate2D east{kCentre.latitude, kCentre.longitude + 0.001};
  CGPoint flat = map_->convertCoordinate_toPointToView(east, nullptr);
  EXPECT_GT(flat.x, 200);
  EXPECT_NEAR(flat.y, 150, 1e-6);
  map_->setRotationDegree(90);
  CGPoint turned = map_->convertCoordinate_toPointToView(east, nullptr);
  EXPECT_NEAR(turned.x, 200, 1e-6);
  // The distance right of the centre becomes the same distance above it. 0.001 degrees is about 46
  // points here, so x near 246 turns into y near 104.
  EXPECT_NEAR(turned.y, 150 - (flat.x - 200), 1e-6);
  // Converting there and back must agree at odd angles too, where both axes mix, and at the view's
  // corners, where an error in the angle shows most.
  for (double degrees : {0.0, 37.5, 90.0, 211.0}) {
    map_->setRotationDegree(degrees);
    for (CGPoint point : {CGPoint{0, 0}, CGPoint{400, 300}, CGPoint{123, 45}}) {
      CLLocationCoordinate2D coordinate = map_->convertPoint_toCoordinateFromView(point, nullptr);
      CGPoint back = map_->convertCoordinate_toPointToView(coordinate, nullptr);
      EXPECT_NEAR(back.x, point.x, 1e-6) << degrees;
      EXPECT_NEAR(back.y, point.y, 1e-6) << degrees;
    }
  }
  // The visible rect bounds all four corners; turned 90 degrees it is 300 wide and 400 high.
  map_->setRotationDegree(0);
  MAMapRect rect = map_->visibleMapRect();
  map_->setRotationDegree(90);
  MAMapRect turnedRect = map_->visibleMapRect();
  EXPECT_NEAR(turnedRect.width / turnedRect.height, 300.0 / 400.0, 1e-6);
  EXPECT_NEAR(rect.width / rect.height, 400.0 / 300.0, 0.05);
  // At zoom 16 one point spans 16 map points.
  EXPECT_NEAR(map_->metersPerPointForCurrentZoom(),
              16 * MAMetersPerMapPointAtLatitude(kCentre.latitude), 1e-9);
}

TEST_F(MAMapViewTest, AnimatedMovesRunOnTheClock) {
  map_->setCenterCoordinate_animated({39.92, 116.41}, true);
  // The start is reported at once, inside the call; the end is reported only when the animation
  // has run out.
  EXPECT_EQ(recorder_->events, std::vector<std::string>{"will"});
  loop().runFor(MAMapView::kAnimationSeconds / 2);
  EXPECT_EQ(recorder_->events.size(), 1u);
  EXPECT_GT(map_->centerCoordinate().latitude, kCentre.latitude);
  EXPECT_LT(map_->centerCoordinate().latitude, 39.92);
  // With the half already run this makes one and a half durations, enough to pass the end.
  loop().runFor(MAMapView::kAnimationSeconds);
  EXPECT_EQ(recorder_->events, (std::vector<std::string>{"will", "did animated"}));
  EXPECT_NEAR(map_->centerCoordinate().latitude, 39.92, 1e-9);
  // A newer move ends the older one: only the newer one finishes.
  map_->setCenterCoordinate_animated(kCentre, true);
  // This change is not animated, so its closing event is a plain "did". Were the older move still
  // running, a later "did animated" would be the last event.
  map_->setZoomLevel(10);
  loop().runFor(1);
  EXPECT_EQ(recorder_->events.back(), "did");
  EXPECT_NEAR(map_->centerCoordinate().latitude, 39.92, 0.01);
}

TEST_F(MAMapViewTest, ViewsAreMadeOnlyNearTheScreenAndReusedWhilePanning) {
  // A thousand annotations in a row eastwards, 0.0005 degrees (about 43 m, 23 points at
  // zoom 16) apart: about 23 fit the screen and its margins at a time.
  for (int i = 0; i < 1000; ++i)
    map_->addAnnotation(annotationAt(kCentre.latitude, 116.3 + i * 0.0005));
  map_->setCenterCoordinate_animated({kCentre.latitude, 116.3}, false);
  // The row of annotations also passes through the fixture's centre, 116.404 (i = 208), so this
  // count can include views made there before the jump to 116.3.
  int firstMade = recorder_->made;
  EXPECT_GT(firstMade, 0);
  EXPECT_LT(firstMade, 60);
  // Each step is four annotations, about 93 points, less than the screen's width, so none is
  // jumped over; 250 steps of 0.002 cover the row's whole 0.5 degrees.
  for (int step = 1; step <= 250; ++step) {
    map_->setCenterCoordinate_animated({kCentre.latitude, 116.3 + step * 0.002}, false);
  }
  // Every annotation was shown once, but views came from the queue once the first screen
  // left it.
  EXPECT_GE(recorder_->asked, 1000);
  EXPECT_LT(recorder_->made, firstMade + 10);
  EXPECT_LT(map_->subviews().size(), 30u);
  for (const auto& view : map_->subviews()) {
    CGPoint centre = view->center();
    // A negative inset enlarges the rectangle: centres may lie from -70 to 470 across and from -70
    // to 370 down. A view farther out should have gone back to the queue.
    EXPECT_TRUE(CGRectContainsPoint(CGRectInset(map_->bounds(), -70, -70), centre));
  }
}

TEST_F(MAMapViewTest, GesturesTapSelectPanAndPinch) {
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 400, 300));
  window->addSubview(map_);
  window->makeKeyAndVisible();
  auto annotation = annotationAt(kCentre.latitude, kCentre.longitude);
  map_->addAnnotation(annotation);
  auto view = map_->viewForAnnotation(annotation);
  ASSERT_NE(view, nullptr);
  // An ASSERT needs a function returning void and leaves only this lambda, so after a malformed
  // script the test itself goes on.
  auto run = [](const std::string& text) {
    auto line = nlohmann::ordered_json::parse(text);
    ASSERT_EQ(UIUserSimulator::check(line), "") << text;
    UIUserSimulator::perform(line);
  };
  // The pin stands on its point: its bottom centre is the map's centre.
  EXPECT_NEAR(view->frame().origin.y + view->frame().size.height, 150, 1e-6);
  // Ten points above the pin's foot, so the tap lands on the view itself.
  run(R"({"tap": [200, 140]})");
  EXPECT_TRUE(view->isSelected());
  EXPECT_EQ(recorder_->events, std::vector<std::string>{"select"});
  run(R"({"tap": [300, 250]})");
  EXPECT_FALSE(view->isSelected());
  // A single coordinate after two taps: the tap on the pin only selected it, while the tap on bare
  // map both cleared the selection and was reported.
  ASSERT_EQ(recorder_->taps.size(), 1u);
  CLLocationCoordinate2D expected = map_->convertPoint_toCoordinateFromView({300, 250}, nullptr);
  EXPECT_NEAR(recorder_->taps[0].latitude, expected.latitude, 1e-9);
  // y = 250 is below the centre, which is south on an unturned map.
  EXPECT_LT(recorder_->taps[0].latitude, kCentre.latitude);
  // Dragging the map 100 points left brings what was 100 points right of the centre there.
  CLLocationCoordinate2D right = map_->convertPoint_toCoordinateFromView({300, 150}, nullptr);
  run(R"({"touch": [[250, 200, 0], [200, 200, 50], [150, 200, 100]]})");
  EXPECT_NEAR(map_->centerCoordinate().longitude, right.longitude, 1e-7);
  // The drag must not count as another tap.
  EXPECT_EQ(recorder_->taps.size(), 1u);
  EXPECT_EQ(recorder_->events.back(), "did");
  run(R"({"pinch": [200, 150], "scale": 2})");
  // Each zoom level doubles the scale, so a pinch by 2 adds one level to 16.
  EXPECT_NEAR(map_->zoomLevel(), 17, 0.05);
}

TEST_F(MAMapViewTest, RenderersAreAskedOnceAndDrawTheirShapes) {
  // 50 m is about 27 points at this zoom, so the circle covers the centre with room to spare.
  auto circle = MACircle::circleWithCenterCoordinate(kCentre, 50);
  map_->addOverlay(circle);
  auto line = MAPolyline::polylineWithCoordinates({{39.914, 116.4}, {39.914, 116.408}});
  map_->addOverlay(line);
  auto centre = pixel(200, 150);
  EXPECT_TRUE(fixtures::near(centre, {0, 0, 255}))
      << centre[0] << "," << centre[1] << "," << centre[2];
  // About 93 points left of the centre and south of it, well outside the circle, so the red seen
  // is the line's own stroke.
  CGPoint onLine = map_->convertCoordinate_toPointToView({39.914, 116.402}, nullptr);
  EXPECT_TRUE(fixtures::near(pixel(onLine.x, onLine.y), fixtures::kRed));
  // One more drawing: the count must stay at one request per overlay however often the map is
  // rendered.
  pixel(0, 0);
  EXPECT_EQ(recorder_->renderersAsked, 2);
  map_->rendererForOverlay(circle)->setNeedsUpdate();
  EXPECT_TRUE(map_->needsDisplay());
  map_->removeOverlay(circle);
  EXPECT_EQ(map_->rendererForOverlay(circle), nullptr);
  // Beside the centre: the base map's streets cross at it.
  EXPECT_TRUE(fixtures::near(pixel(215, 135), {245, 242, 235}, 8));
}
