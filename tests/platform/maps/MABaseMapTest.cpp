/*
 * Renders a map view with no annotations or overlays and checks the colours of its roads and
 * places, then checks what taps near a place report. The fixture keeps one 390 by 600 map at zoom
 * 16, and every sampled point comes from projecting a coordinate through that map, so a point
 * holds only for the zoom at which it was computed. Taps go through a window to the map and on to
 * its delegate, whose name list and counter the test reads.
 */
#include <gtest/gtest.h>

#include "platform/foundation/NSArray.h"
#include "platform/location/CLWorldMap.h"
#include "platform/location/CLWorldTown.h"
#include "platform/maps/MABaseMap.h"
#include "platform/maps/MAMapView.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {
// Records what a tap on the map reported.
class TapRecorder : public NSObject {
  OBJC_CLASS(TapRecorder, NSObject);
  // Each object in the array must be a MATouchPoi. Names pile up over calls, so a test reads the
  // whole history.
  void touchedPois(Ref<MAMapView>, Ref<NSArray> pois) {
    for (const auto& poi : pois->objects())
      places.push_back(std::dynamic_pointer_cast<MATouchPoi>(poi)->name());
  }
  void tapped(Ref<MAMapView>, CLLocationCoordinate2D) { ++coordinates; }
  std::vector<std::string> places;
  int coordinates = 0;
};

class MABaseMapTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    CLWorldMap::resetForTesting();
    recorder_ = objc_new<TapRecorder>();
    map_ = objc_new<MAMapView>();
    map_->initWithFrame({{0, 0}, {390, 600}});
    map_->setDelegate(recorder_);
    // The scale and compass are hidden so that they cannot cover a sampled pixel.
    map_->setShowsScale(false);
    map_->setShowsCompass(false);
    map_->setZoomLevel(16);
    map_->setCenterCoordinate_animated({39.915, 116.404}, false);
  }
  void TearDown() override {
    CLWorldMap::resetForTesting();
    UIKitFixture::TearDown();
  }
  CGPoint at(double latitude, double longitude) {
    return map_->convertCoordinate_toPointToView({latitude, longitude}, nullptr);
  }
  // Draws the whole map anew on each call; at scale 1, view points and image pixels coincide.
  fixtures::Rgb pixel(CGPoint point) {
    return fixtures::pixelAt(UIViewRenderer::imageOfView(map_, 1)->pixels(), point.x, point.y);
  }
  Ref<TapRecorder> recorder_;
  Ref<MAMapView> map_;
};
}  // namespace

OBJC_IMPLEMENT(TapRecorder) {
  builder.method<&TapRecorder::touchedPois>("mapView:didTouchPois:")
      .method<&TapRecorder::tapped>("mapView:didSingleTappedAtCoordinate:");
}

TEST_F(MABaseMapTest, RoadsAndPlacesAreDrawnAtStreetZooms) {
  const double row = CLWorldTown::rowLatitude(3);
  // A quarter of the way from column 3 to column 4, so the sample lies on the row's road but clear
  // of the crossing.
  const double between =
      (CLWorldTown::columnLongitude(3) * 3 + CLWorldTown::columnLongitude(4)) / 4;
  const CGPoint toll = at(row, between);
  const CGPoint street =
      at((CLWorldTown::rowLatitude(4) + row) / 2, CLWorldTown::columnLongitude(3));
  const CGPoint cafe = at(39.9155, 116.4045);
  EXPECT_TRUE(fixtures::near(pixel(toll), {250, 217, 89})) << pixel(toll)[0];
  EXPECT_TRUE(fixtures::near(pixel(street), {209, 209, 209})) << pixel(street)[0];
  EXPECT_TRUE(fixtures::near(pixel(cafe), {140, 89, 51})) << pixel(cafe)[0];
  // Zoomed out, the dots go first, then the roads.
  map_->setZoomLevel(13);
  EXPECT_FALSE(fixtures::near(pixel(at(39.9155, 116.4045)), {140, 89, 51}));
  map_->setZoomLevel(11);
  EXPECT_FALSE(fixtures::near(pixel(at(row, between)), {250, 217, 89}));
}

TEST_F(MABaseMapTest, ATapWithinTenPointsOfAPlaceHitsIt) {
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 390, 600));
  window->addSubview(map_);
  window->makeKeyAndVisible();
  auto tap = [](CGPoint point) { UIUserSimulator::perform({{"tap", {point.x, point.y}}}); };
  const CGPoint cafe = at(39.9165, 116.4030);
  // Six points each way is about 8.5 points from the place, inside the ten; the later tap, 14
  // points below, is outside.
  tap({cafe.x + 6, cafe.y + 6});
  EXPECT_EQ(recorder_->places, std::vector<std::string>{"Willow Cafe"});
  tap({cafe.x, cafe.y + 14});
  EXPECT_EQ(recorder_->places.size(), 1u);
  // One coordinate after two taps: the tap that hit the place was not also reported as a plain map
  // tap.
  EXPECT_EQ(recorder_->coordinates, 1);
  EXPECT_EQ(MABaseMap::poiAtPoint(*map_, at(39.9155, 116.4045))->name(), "Lantern Café");
}
