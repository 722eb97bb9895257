/*
 * Tests the map component through its native interface: attributes and method calls go into map_,
 * and the results are read from the view, from returned answers or from recorded events. Marker
 * tests follow markers as they are added, updated, moved between tables and removed. Movement
 * tests step the application's clock to look at a marker part of the way and at its end. The last
 * tests feed in touches and check the events the page would receive. Moves and region changes
 * finish only as the clock advances, so a check made too early sees the old state.
 */
#include <cmath>

#include "platform/foundation/NSArray.h"
#include "platform/maps/MATouchPoi.h"
#include "tests/plugins/location/nativemap/ZVMapTestSupport.h"

namespace {

using Json = nlohmann::ordered_json;

TEST_F(ZVMapFixture, ANewMapHasItsDefaults) {
  EXPECT_EQ(view_->zoomLevel(), 16);
  EXPECT_TRUE(view_->isZoomEnabled());
  EXPECT_TRUE(view_->isScrollEnabled());
  EXPECT_FALSE(view_->isRotateEnabled());
  EXPECT_FALSE(view_->isRotateCameraEnabled());
  EXPECT_FALSE(view_->showsCompass());
  EXPECT_FALSE(view_->showsScale());
  EXPECT_FALSE(view_->isShowTraffic());
  EXPECT_FALSE(view_->showsUserLocation());
  EXPECT_TRUE(view_->isTouchPOIEnabled());
  EXPECT_TRUE(AMapServices::sharedServices()->enableHTTPS());
  EXPECT_TRUE(AMapPrivacyConsent::isGranted()) << "the setting's default is consent";
  // Creating the map sends exactly one "updated" event, and it carries no data.
  EXPECT_EQ(events("updated"), std::vector<Json>{Json()});
}

TEST_F(ZVMapFixture, AttributesApplyInTheirKindAndSkipOthers) {
  map_->setMapAttribute({{"latitude", 39.9}});
  EXPECT_NE(view_->centerCoordinate().latitude, 39.9) << "latitude alone does nothing";
  // Values are converted where that is possible: the text "12" sets the scale, 1 counts as true
  // and the number 7 becomes the style id "7". Values that cannot be converted, such as "x" for
  // maxScale or text for markers, leave their setting alone and do not stop the others.
  map_->setMapAttribute({{"latitude", 39.9},
                         {"longitude", 116.4},
                         {"scale", "12"},
                         {"enableSatellite", false},
                         {"enableZoom", false},
                         {"showCompass", 1},
                         {"minScale", 10},
                         {"maxScale", "x"},
                         {"markers", "not a list"},
                         {"layerStyle", 7}});
  EXPECT_DOUBLE_EQ(view_->centerCoordinate().latitude, 39.9);
  EXPECT_EQ(view_->zoomLevel(), 12);
  EXPECT_EQ(view_->mapType(), MAMapView::MAMapTypeStandard);
  EXPECT_FALSE(view_->isZoomEnabled());
  EXPECT_TRUE(view_->showsCompass());
  EXPECT_EQ(view_->minZoomLevel(), 10);
  EXPECT_EQ(view_->maxZoomLevel(), MAMapView::kMaxZoomLevel);
  EXPECT_TRUE(view_->isCustomMapStyleEnabled());
  EXPECT_EQ(view_->customMapStyleId(), "7");
  map_->setMapAttribute({{"enableSatellite", true}});
  EXPECT_EQ(view_->mapType(), MAMapView::MAMapTypeSatellite);
  EXPECT_FALSE(view_->isCustomMapStyleEnabled()) << "the satellite switch turns the style off";

  // Nested settings apply at their place, down to eight levels.
  Json nested = {{"scale", 5}};
  // Nine wrappings bury the scale of 5 under nine settings. If the depth were not limited, the
  // zoom level would change from 14 to 5 in the last check.
  for (int level = 0; level < 9; ++level) nested = {{"setting", nested}};
  map_->setMapAttribute({{"setting", {{"scale", 14}, {"setting", {{"showScale", true}}}}}});
  EXPECT_EQ(view_->zoomLevel(), 14);
  EXPECT_TRUE(view_->showsScale());
  map_->setMapAttribute(nested);
  EXPECT_EQ(view_->zoomLevel(), 14) << "a tenth level is not applied";
}

TEST_F(ZVMapFixture, QueriesAnswerTheMapState) {
  // Zero is a valid latitude and longitude and must not be read as a missing value.
  map_->setMapAttribute({{"latitude", 0}, {"longitude", 0}, {"rotate", 30}});
  Json centre = map_->getCenterLocation();
  ASSERT_TRUE(succeeded(centre)) << "a centre on the equator is a centre";
  EXPECT_EQ(centre["data"], (Json{{"latitude", 0.0}, {"longitude", 0.0}}));
  EXPECT_EQ(map_->getRotate()["data"]["rotate"], 30.0);
  EXPECT_EQ(map_->getScale()["data"]["scale"], 16.0);
  EXPECT_EQ(map_->getSkew()["data"]["skew"], 0.0);
  // Showing the user's location is off by default, so there is no position to answer with.
  EXPECT_EQ(code(map_->getUserLocation()), -100);

  map_->setMapAttribute({{"latitude", 39.9}, {"longitude", 116.4}, {"rotate", 0}});
  Json region = map_->getRegion()["data"];
  // The centre has to lie strictly between the two corners, which would fail if southwest and
  // northeast were exchanged.
  EXPECT_LT(region["southwest"]["latitude"].get<double>(), 39.9);
  EXPECT_GT(region["northeast"]["latitude"].get<double>(), 39.9);
  EXPECT_LT(region["southwest"]["longitude"].get<double>(), 116.4);
  EXPECT_GT(region["northeast"]["longitude"].get<double>(), 116.4);

  // Padding without any points gives nothing to fit, so the call fails.
  EXPECT_EQ(code(map_->setIncludePoints({{"padding", {1}}})), -100);
  EXPECT_EQ(code(map_->moveToLocation(Json::object())), -100) << "no target, no user position";
  // The call succeeds at once but the map moves over time, so the centre is checked after a second
  // of the clock.
  EXPECT_TRUE(succeeded(map_->moveToLocation({{"latitude", 30}, {"longitude", 120}})));
  app_.advance(1);
  EXPECT_NEAR(view_->centerCoordinate().latitude, 30, 1e-9);
}

TEST_F(ZVMapFixture, IncludePointsFitsThemInsideThePadding) {
  // The last item has no usable coordinate. It is left out, and the call still succeeds for the
  // other two.
  const Json points = {{{"latitude", 39.90}, {"longitude", 116.40}},
                       {{"latitude", 39.92}, {"longitude", 116.42}},
                       {{"latitude", "bad"}}};
  // The padding is read as top, right, bottom, left. On this view, 400 wide and 300 high, the
  // points must fall between y 10 and 300 - 100 = 200, and between x 20 and 400 - 20 = 380.
  ASSERT_TRUE(
      succeeded(map_->setIncludePoints({{"points", points}, {"padding", {10, 20, 100, 20}}})));
  app_.advance(1);
  for (const Json& point : {points[0], points[1]}) {
    CGPoint at = view_->convertCoordinate_toPointToView(
        {point["latitude"].get<double>(), point["longitude"].get<double>()}, nullptr);
    // The small allowance covers rounding when a point lands exactly on the edge of the padding.
    EXPECT_GE(at.y, 10 - 1e-6);
    EXPECT_LE(at.y, 300 - 100 + 1e-6) << "the bottom padding keeps the points above it";
    EXPECT_GE(at.x, 20 - 1e-6);
    EXPECT_LE(at.x, 380 + 1e-6);
  }
}

TEST_F(ZVMapFixture, MarkersAreFiledUpdatedInPlaceAndRemoved) {
  // A markers value that is not a list and a missing id list are both refused with -1.
  EXPECT_EQ(code(map_->addMarkers({{"markers", 3}})), -1);
  EXPECT_EQ(code(map_->removeMarkers(Json::object())), -1);
  ASSERT_TRUE(
      succeeded(addMarkers({{"markers",
                             {{{"id", 1}, {"latitude", 39.9}, {"longitude", 116.4}, {"title", "a"}},
                              {{"id", "2"}, {"latitude", 39.91}, {"longitude", 116.41}},
                              {{"latitude", 39.92}, {"longitude", 116.42}}}}})));
  ASSERT_EQ(shown().size(), 2u) << "an item without id is never shown";
  Ref<ZVAMapMarker> first = map_->markerForKey("1");
  Ref<ZVMapMarkerModel> model = first->markerModel;

  // With clear false a known id updates the marker already on the map. The same marker and model
  // objects stay in use, and the title "a", which this item does not mention, is kept.
  addMarkers({{"markers", {{{"id", "1"}, {"latitude", 10}, {"longitude", 20}}}}, {"clear", false}});
  EXPECT_EQ(shown().size(), 2u);
  EXPECT_EQ(map_->markerForKey("1"), first) << "the number 1 and the text \"1\" are one marker";
  EXPECT_EQ(first->markerModel, model);
  EXPECT_EQ(first->coordinate().latitude, 10);
  EXPECT_EQ(first->title(), "a");

  // Ids that match no marker are passed over and the call still succeeds.
  EXPECT_TRUE(succeeded(map_->removeMarkers({{"markerIds", {99, "x"}}})));
  EXPECT_EQ(shown().size(), 2u);
  // The number 2 removes the marker that was added with the text id "2".
  EXPECT_TRUE(succeeded(map_->removeMarkers({{"markerIds", {2}}})));
  EXPECT_EQ(shown().size(), 1u);

  // With clear true the older markers go first, so only the new one is left.
  addMarkers({{"markers", {{{"id", 5}, {"latitude", 1}, {"longitude", 1}}}}, {"clear", true}});
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0]->markerModel->_id, 5);
}

TEST_F(ZVMapFixture, ARestyleItemNoLongerDropsTheMarkersAfterIt) {
  // The first item has a clusterId but no id, so it adds no marker. Reading must carry on to the
  // next item, which does.
  addMarkers({{"markers",
               {{{"clusterId", 16140290}, {"label", {{"content", "x"}}}},
                {{"id", 3}, {"latitude", 39.9}, {"longitude", 116.4}}}},
              {"clear", false}});
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0]->markerModel->_id, 3);
}

TEST_F(ZVMapFixture, AJoinClusterFlipLeavesTheOtherTable) {
  const Json plain = {{"id", 4}, {"latitude", 39.9}, {"longitude", 116.4}};
  addMarkers({{"markers", {plain}}});
  ASSERT_EQ(map_->normalMarkerList().size(), 1u);
  // The same id is sent again with only the joinCluster flag changed. The marker must leave one
  // table when it enters the other, or it would be held in both.
  Json joined = plain;
  joined["joinCluster"] = true;
  addMarkers({{"markers", {joined}}, {"clear", false}});
  EXPECT_TRUE(map_->normalMarkerList().empty());
  EXPECT_EQ(map_->joinClusterMarkerList().size(), 1u);
  EXPECT_TRUE(shown().empty()) << "a cluster-joined marker is not shown as a plain one";
  joined["joinCluster"] = false;
  addMarkers({{"markers", {joined}}, {"clear", false}});
  EXPECT_TRUE(map_->joinClusterMarkerList().empty());
  EXPECT_EQ(shown().size(), 1u);
}

// Starts each movement test with marker 3 at 0, 0 and collects the answers of a move in the order
// they arrive, since one call can answer more than once.
class ZVMapMoveTest : public ZVMapFixture {
 protected:
  void SetUp() override {
    ZVMapFixture::SetUp();
    addMarkers({{"markers", {{{"id", 3}, {"latitude", 0}, {"longitude", 0}}}}});
    marker_ = map_->markerForKey("3");
    ASSERT_NE(marker_, nullptr);
  }
  // The callback writes into this fixture, so a move must not outlive the test that started it.
  ZVMapProtocol::ResultBlock record() {
    return [this](const Json& result) { answers_.push_back(result); };
  }
  Ref<ZVAMapMarker> marker_;
  std::vector<Json> answers_;
};

TEST_F(ZVMapMoveTest, ATranslationAnswersAtOnceAndAgainWhenItEnds) {
  struct Case {
    Json options;
    double seconds;
  };
  const Json destination = {{"latitude", 1}, {"longitude", 2}};
  // Without a duration a move takes one second. A given duration is in milliseconds, so 500 ends
  // after 0.5 seconds. The marker id works as a number and as text.
  for (const Case& c :
       {Case{{{"markerId", 3}, {"destination", destination}}, 1},
        Case{{{"markerId", "3"}, {"destination", destination}, {"duration", 500}}, 0.5}}) {
    // The previous case left the marker at its destination, so it is put back for the half-way
    // check to hold.
    marker_->setCoordinate({0, 0});
    answers_.clear();
    map_->translateMarker_block(c.options, record());
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_TRUE(succeeded(answers_[0]));
    app_.advance(c.seconds / 2);
    // The longitude runs from 0 to 2, so it is near 1 after half the time.
    EXPECT_NEAR(marker_->coordinate().longitude, 1, 0.1) << "half way at half time";
    EXPECT_EQ(answers_.size(), 1u);
    // The extra 0.05 seconds carries the clock past the end, so that the final step and its answer
    // have happened.
    app_.advance(c.seconds / 2 + 0.05);
    ASSERT_EQ(answers_.size(), 2u);
    EXPECT_EQ(answers_[1], (Json{{zv_orvo_callback_type, "animationEnd"}}));
    // The marker ends exactly on the destination, without any rounding left over from the steps.
    EXPECT_EQ(marker_->coordinate().latitude, 1);
    EXPECT_EQ(marker_->coordinate().longitude, 2);
  }
}

TEST_F(ZVMapMoveTest, AMoveAlongTurnsTheMarkerWithItsHeading) {
  // The path starts at the marker's own position, 0, 0. Its two legs are both one degree long, so
  // the 2000 ms split into about a second east and a second north. The checks at 0.5 and 1.5
  // seconds fall in the middle of a leg.
  map_->moveAlong_block(
      {{"markerId", 3},
       {"path", {{{"latitude", 0}, {"longitude", 1}}, {{"latitude", 1}, {"longitude", 1}}}},
       {"duration", 2000}},
      record());
  app_.advance(0.5);
  EXPECT_NEAR(marker_->rotateDegree(), 90, 1e-6) << "heading east";
  app_.advance(1);
  EXPECT_NEAR(marker_->rotateDegree(), 0, 1e-6) << "heading north";
  // Begins while the move along the path is still running and takes over from it. The marker now
  // heads south-west, yet it must show the given 45 degrees.
  map_->translateMarker_block(
      {{"markerId", 3}, {"destination", {{"latitude", 0}, {"longitude", 0}}}, {"rotate", 45}},
      record());
  app_.advance(0.5);
  EXPECT_EQ(marker_->rotateDegree(), 45) << "a translation keeps its fixed rotation";
}

TEST_F(ZVMapMoveTest, ABadPathStopsTheRunningMoveWithoutAnEnd) {
  map_->translateMarker_block(
      {{"markerId", 3}, {"destination", {{"latitude", 1}, {"longitude", 1}}}}, record());
  app_.advance(0.5);
  const CLLocationCoordinate2D halfWay = marker_->coordinate();
  // The second path point has no latitude, so the whole path is refused. The running translation
  // is stopped all the same, which leaves two answers: its start and this -1.
  map_->moveAlong_block(
      {{"markerId", 3}, {"path", {{{"latitude", 2}, {"longitude", 2}}, {{"longitude", 3}}}}},
      record());
  ASSERT_EQ(answers_.size(), 2u);
  EXPECT_EQ(code(answers_[1]), -1);
  // Two seconds is longer than the stopped move had left, so a late animationEnd or a further step
  // would show up here.
  app_.advance(2);
  EXPECT_EQ(answers_.size(), 2u) << "a cancelled move sends no animationEnd";
  EXPECT_EQ(marker_->coordinate().latitude, halfWay.latitude);

  // Refused in turn for having no marker id, no destination, an id that is not on the map, and
  // options that are not an object. Each gets a single -1 and no second answer.
  const std::vector<Json> refused = {
      Json{{"destination", {{"latitude", 1}, {"longitude", 1}}}}, Json{{"markerId", 3}},
      Json{{"markerId", 77}, {"destination", {{"latitude", 1}, {"longitude", 1}}}}, Json::array()};
  for (const Json& options : refused) {
    answers_.clear();
    map_->translateMarker_block(options, record());
    ASSERT_EQ(answers_.size(), 1u) << options;
    EXPECT_EQ(code(answers_[0]), -1) << options;
  }
}

TEST_F(ZVMapFixture, TouchLinesAndAttributesReportTheirRegionChanges) {
  // Drops the events from before the touch, so that the comparison sees only what this step
  // causes.
  events_.clear();
  touch(R"({"touch": [[250, 200, 0], [200, 200, 50], [150, 200, 100]]})");
  app_.advance(0.2);
  EXPECT_EQ(events("regionchange"), (std::vector<Json>{{{"type", "begin"}, {"causedBy", "gesture"}},
                                                       {{"type", "end"}, {"causedBy", "drag"}}}));
  events_.clear();
  touch(R"({"pinch": [200, 150], "scale": 2})");
  app_.advance(0.2);
  EXPECT_EQ(events("regionchange"), (std::vector<Json>{{{"type", "begin"}, {"causedBy", "gesture"}},
                                                       {{"type", "end"}, {"causedBy", "scale"}}}));
  events_.clear();
  // A rotation set by attribute is marked as an update before it runs, and that mark gives both
  // events their cause. It must be cleared afterwards, or a later rotation by hand would be
  // reported as an update too.
  map_->setMapAttribute({{"rotate", 90}});
  app_.advance(0.2);
  EXPECT_EQ(events("regionchange"), (std::vector<Json>{{{"type", "begin"}, {"causedBy", "update"}},
                                                       {{"type", "end"}, {"causedBy", "update"}}}));
  EXPECT_FALSE(map_->rotateCausedByUpdate()) << "cleared once the rotation was seen";
  events_.clear();
  map_->setMapAttribute({{"latitude", 39.9}, {"longitude", 116.4}});
  app_.advance(0.2);
  EXPECT_EQ(events("regionchange"), (std::vector<Json>{{{"type", "begin"}, {"causedBy", "gesture"}},
                                                       {{"type", "end"}, {"causedBy", "drag"}}}));
}

TEST_F(ZVMapFixture, TapsAndPlacesBecomeEvents) {
  touch(R"({"tap": [300, 250]})");
  ASSERT_EQ(events("tap").size(), 1u);
  // The expected place comes from the view's own conversion of the tapped point, so the check does
  // not depend on where the map is centred.
  const auto expected = view_->convertPoint_toCoordinateFromView({300, 250}, nullptr);
  EXPECT_NEAR(events("tap")[0]["latitude"].get<double>(), expected.latitude, 1e-9);

  auto poi = MATouchPoi::make("Cafe", {39.9, 116.4}, "p1");
  map_->mapView_didTouchPois(view_, NSArray::arrayWithObjects({poi}));
  // A touch that names no place still sends an event, with an empty object as its detail.
  map_->mapView_didTouchPois(view_, NSArray::arrayWithObjects({}));
  EXPECT_EQ(
      events("poitap"),
      (std::vector<Json>{{{"datail", {{"name", "Cafe"}, {"longitude", 116.4}, {"latitude", 39.9}}}},
                         {{"datail", Json::object()}}}));

  // With the handler removed a further tap must neither fail nor be recorded, so the count stays
  // at the one from before.
  map_->setEventHandle(nullptr);
  touch(R"({"tap": [300, 250]})");
  EXPECT_EQ(events("tap").size(), 1u) << "no handler, no events";
}

}  // namespace
