/*
 * Checks how lines, polygons and circles given as map attributes become overlays and how these are
 * drawn. Attributes go in through setMapAttribute, the parsed shapes are read back from the map,
 * and their renderers are fetched from the view to compare colours. One test renders the whole
 * view to an image and samples pixels, for effects that show only in the drawing. The map is
 * centred on 39.9, 116.4 beforehand, and the shapes lie around that point.
 */
#include "platform/maps/MAMultiColoredPolylineRenderer.h"
#include "platform/uikit/UIViewRenderer.h"
#include "tests/plugins/location/nativemap/ZVMapTestSupport.h"
#include "tests/support/ImageFixtures.h"

namespace {

using Json = nlohmann::ordered_json;

class ZVMapShapesTest : public ZVMapFixture {
 protected:
  void SetUp() override {
    ZVMapFixture::SetUp();
    map_->setMapAttribute({{"latitude", 39.9}, {"longitude", 116.4}});
  }
  // Screen point (at scale 1) of a coordinate.
  CGPoint at(double latitude, double longitude) {
    return view_->convertCoordinate_toPointToView({latitude, longitude}, nullptr);
  }
  // The points share one latitude and keep the order of the longitudes, so the line runs level
  // across the unrotated map and can be sampled by varying the longitude alone.
  Json line(double latitude, std::vector<double> longitudes) {
    Json points = Json::array();
    for (double longitude : longitudes)
      points.push_back({{"latitude", latitude}, {"longitude", longitude}});
    return points;
  }
};

// Compares red, green and blue with a tolerance of 0.02 and leaves alpha out.
bool near(const Ref<UIColor>& color, double r, double g, double b) {
  return std::abs(color->red() - r) < 0.02 && std::abs(color->green() - g) < 0.02 &&
         std::abs(color->blue() - b) < 0.02;
}

TEST_F(ZVMapShapesTest, AColourListMakesAGradientOverTheStyleEdges) {
  map_->setMapAttribute({{"polyline",
                          {{{"points", line(39.9, {116.398, 116.4, 116.402})},
                            {"colorList", {"#ff0000", "nope"}},
                            {"width", 8}},
                           {{"points", 5}}}}});
  ASSERT_EQ(map_->shapes().polylines().size(), 1u) << "an item without points is skipped";
  auto polyline = map_->shapes().polylines()[0];
  // Three points give three style indexes although only two colours were listed.
  EXPECT_EQ(polyline->drawStyleIndexes(), (std::vector<unsigned long>{0, 1, 2}));
  const auto& model = *polyline->polylineModel;
  ASSERT_EQ(model.colorList.size(), 2u);
  EXPECT_TRUE(model._colorList.is_null());
  // The unreadable entry "nope" becomes the default colour instead of being dropped, so later
  // colours would keep their positions.
  EXPECT_TRUE(model.colorList[1]->isEqual(ZVMapShapes::defaultStrokeColor()));
  auto renderer = std::dynamic_pointer_cast<MAMultiColoredPolylineRenderer>(
      view_->rendererForOverlay(polyline));
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(renderer->isGradient());
  EXPECT_TRUE(near(renderer->colorAt(0), 1, 0, 0));
  // The default stroke is about 0.3, 0.63, 0.89, so half way from red is (1 + 0.3) / 2 = 0.65,
  // 0.63 / 2 = 0.315 and 0.89 / 2 = 0.445.
  EXPECT_TRUE(near(renderer->colorAt(0.5), 0.65, 0.315, 0.445)) << "half way to the default";
  // Past the second colour there is no third one to blend towards, so the line stays at the
  // default.
  EXPECT_TRUE(near(renderer->colorAt(1.5), 0.3, 0.63, 0.89));

  // An empty list removes the lines both from the map's own record and from the view.
  map_->setMapAttribute({{"polyline", Json::array()}});
  EXPECT_TRUE(map_->shapes().polylines().empty());
  EXPECT_TRUE(view_->overlays().empty());
}

TEST_F(ZVMapShapesTest, PolygonsAndCirclesTakeTheDefaultColours) {
  // The polygon names no colour and takes both defaults, while the circle's color sets its stroke.
  map_->setMapAttribute(
      {{"polygons", {{{"points", line(39.9, {116.39, 116.41})}, {"strokeWidth", 2}}}},
       {"circles",
        {{{"latitude", 39.9},
          {"longitude", 116.4},
          {"radius", 50},
          {"color", "#00ff00"},
          {"level", "abovebuildings"}}}}});
  ASSERT_EQ(map_->shapes().polygons().size(), 1u);
  ASSERT_EQ(map_->shapes().circles().size(), 1u);
  auto polygon = view_->rendererForOverlay(map_->shapes().polygons()[0]);
  EXPECT_TRUE(polygon->fillColor()->isEqual(ZVMapShapes::defaultFillColor()));
  EXPECT_TRUE(polygon->strokeColor()->isEqual(ZVMapShapes::defaultStrokeColor()));
  auto circle = view_->rendererForOverlay(map_->shapes().circles()[0]);
  EXPECT_TRUE(near(circle->strokeColor(), 0, 1, 0));
  EXPECT_EQ(map_->shapes().circles()[0]->radius(), 50);
  EXPECT_EQ(ZVMapShapes::levelOf("abovebuildings"), MAMapView::MAOverlayLevelAboveRoads);
  EXPECT_EQ(ZVMapShapes::levelOf("abovelabels"), MAMapView::MAOverlayLevelAboveLabels);
}

TEST_F(ZVMapShapesTest, SnapshotOfGradientArrowAndDash) {
  // The lines are 0.0005 degrees of latitude apart, so that each can be sampled along its own
  // latitude.
  map_->setMapAttribute({{"polyline",
                          {{{"points", line(39.8995, {116.398, 116.402})},
                            {"colorList", {"#ff0000", "#0000ff"}},
                            {"width", 16}},
                           {{"points", line(39.9, {116.398, 116.402})},
                            {"color", "#000000"},
                            {"width", 16},
                            {"arrowLine", true}},
                           {{"points", line(39.9005, {116.398, 116.402})},
                            {"color", "#00aa00"},
                            {"width", 16},
                            {"dottedLine", true}}}}});
  auto pixels = UIViewRenderer::imageOfView(view_, 1)->pixels();
  // Screen positions are cut to whole pixels. Channels 0, 1 and 2 of the result are red, green and
  // blue.
  const auto pixel = [&](CGPoint p) { return fixtures::pixelAt(pixels, int(p.x), int(p.y)); };
  // The gradient runs from red at its start to blue at its end.
  const auto start = pixel(at(39.8995, 116.3985));
  const auto end = pixel(at(39.8995, 116.4015));
  EXPECT_GT(start[0], 180);
  EXPECT_LT(start[2], 80);
  EXPECT_GT(end[2], 180);
  EXPECT_LT(end[0], 80);
  // The arrow texture draws over the black line: some pixels along it are not black.
  int lit = 0;
  // Starts and stops 0.0002 degrees short of the line's ends, so that the background beyond them
  // is not counted as arrow.
  for (double lon = 116.3982; lon < 116.4018; lon += 0.0001) {
    const auto p = pixel(at(39.9, lon));
    if (p[0] + p[1] + p[2] > 150) ++lit;
  }
  EXPECT_GT(lit, 0);
  // The dashed line alternates line and background.
  int green = 0, background = 0;
  // The step is five times finer than for the arrow, about 180 samples, so that both dashes and
  // gaps are hit repeatedly.
  for (double lon = 116.3982; lon < 116.4018; lon += 0.00002) {
    const auto p = pixel(at(39.9005, lon));
    (p[1] > 120 && p[0] < 60 ? green : background) += 1;
  }
  EXPECT_GT(green, 10);
  // A solid line would leave this count near zero, and a missing line would fail the check on
  // green.
  EXPECT_GT(background, 10);
}

}  // namespace
