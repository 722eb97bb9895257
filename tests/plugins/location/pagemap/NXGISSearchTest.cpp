/*
 * Drives a search object through the plugin and reads its answers the way a page would. run()
 * performs an operation on the native object, advances the virtual clock and evaluates the newly
 * sent scripts in a fresh script context, whose bridge collects the callback calls. The tests
 * check those results, and for some routes also the native overlay registered under the returned
 * _UUID_. The fixture starts with a search object named s1, which keeps its page capacity and
 * policies from one operation to the next. The last test builds a route straight from path data,
 * without an app.
 */
#include <gtest/gtest.h>

#include "host/MVRPluginDispatcher.h"
#include "host/MVRScriptContext.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/location/CLWorldMap.h"
#include "platform/location/CLWorldTown.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapSearchAPI.h"
#include "plugins/location/pagemap/NXGISRoute.h"
#include "plugins/location/pagemap/NXGISSearch.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapView.h"
#include "tests/harness/TestApp.h"

namespace {
using Json = nlohmann::ordered_json;

// The page side: result objects and a dispatcher that keeps every call.
constexpr const char* kPageFramework =
    "var window = {}; window.qiro = {maps: {"
    " Point: function(lng, lat) { this.longitude = lng; this.latitude = lat; },"
    " Position: function() {},"
    " Route: function(start, end, shown) { this.startPoint = start; this.endPoint = end; },"
    " __SearchPoiResult__: function() {}, __SearchRouteResult__: function() {},"
    " __bridge__: {execCallback: function(id, args) { calls.push({id: id, args: args}); }}}};"
    " var calls = [];";

// Longitude comes first here, while the coordinate literals in the last test put latitude first.
Json point(double longitude, double latitude) {
  return {{"longitude", longitude}, {"latitude", latitude}};
}

// A row fixes the latitude and a column the longitude, so node(3, 0) and node(3, 6) are two places
// on the same row.
Json node(int row, int column) {
  return point(CLWorldTown::columnLongitude(column), CLWorldTown::rowLatitude(row));
}

class NXGISSearchTest : public testing::Test {
 protected:
  // The shared world and search service are reset before the app exists, so it never starts on
  // what an earlier test left there.
  void SetUp() override {
    CLWorldMap::resetForTesting();
    AMapSearchAPI::resetForTesting();
    app_ = std::make_unique<TestApp>(Json{{"Maps", "NXMap"}});
    app_->call("Maps.createObject", {"s1", "search", Json::array()});
  }
  // The app goes first, while the shared state it uses is still as the test left it. The network
  // is put back because one test turns it off.
  void TearDown() override {
    app_.reset();
    CLWorldMap::resetForTesting();
    AMapPrivacyConsent::resetForTesting();
    DeviceNetwork::resetForTesting();
  }
  Ref<NXMapPlugin> plugin() {
    return std::dynamic_pointer_cast<NXMapPlugin>(
        MVRPluginDispatcher::pluginFor(app_->frame("main"), "Maps"));
  }
  // Calls the native object directly, not through the page. nullopt means that no object has this
  // uuid, which keeps that case apart from an operation that returned 0.
  std::optional<Json> op(const std::string& uuid, const std::string& name, Json args) {
    MVRJSOperable* object = plugin()->nativeObjectForUUID(uuid);
    if (object == nullptr) return std::nullopt;
    return object->performJSOperation(name, args);
  }
  // Runs the operation, lets the service answer, and gives the page's callback calls since
  // the last look, each {"id", "args"}.
  Json run(const std::string& uuid, const std::string& name, Json args, double wait = 0.2) {
    op(uuid, name, std::move(args));
    return answers(wait);
  }
  Json answers(double wait = 0.2) {
    app_->advance(wait);
    // A new context starts with an empty calls list, so callbacks read earlier do not come back.
    MVRScriptContext page({}, {});
    page.evaluate(kPageFramework);
    Json transcript = app_->transcript();
    // seen_ marks where the last look ended, so a script is evaluated once even though the
    // transcript keeps growing.
    for (std::size_t i = seen_; i < transcript.size(); ++i) {
      if (!transcript[i].contains("script")) continue;
      auto ran = page.evaluate(transcript[i]["script"].get<std::string>());
      // A script error fails the test but does not end the loop, so the scripts after it are still
      // evaluated.
      EXPECT_FALSE(ran.error.has_value()) << *ran.error;
    }
    seen_ = transcript.size();
    return page.evaluate("calls").value.value_or(Json::array());
  }
  std::unique_ptr<TestApp> app_;
  std::size_t seen_ = 0;
};
}  // namespace

TEST_F(NXGISSearchTest, NearbyCafesReachThePageAsPositions) {
  Json calls = run("s1", "poiSearchNearBy", {"cafe", point(116.404, 39.915), 500});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["id"], "s1");
  const Json& result = calls[0]["args"];
  EXPECT_EQ(result["__state__"], 0);
  EXPECT_EQ(result["totalNumber"], 5);
  EXPECT_EQ(result["currentNumber"], 5);
  EXPECT_EQ(result["pageNumber"], 1);
  // Pages are reported from 1, whereas the index a caller passes counts from 0; left out, as here,
  // it means the first page.
  EXPECT_EQ(result["pageIndex"], 1);
  ASSERT_EQ(result["poiList"].size(), 5u);
  const Json& first = result["poiList"][0];
  EXPECT_EQ(first["name"], "Lantern Café");
  EXPECT_EQ(first["address"], "12 Lantern Avenue");
  EXPECT_EQ(first["city"], "Beijing");
  EXPECT_DOUBLE_EQ(first["point"]["longitude"].get<double>(), 116.4045);
  // In a box and in a city, CJK by its characters.
  calls = run("s1", "poiSearchInbounds", {"咖啡", point(116.402, 39.914), point(116.406, 39.916)});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["args"]["poiList"][0]["name"], "咖啡小馆");
  calls = run("s1", "poiSearchInCity", {"Shanghai", "cafe"});
  EXPECT_EQ(calls[0]["args"]["poiList"][0]["name"], "Heron Pier Cafe");
}

TEST_F(NXGISSearchTest, PagesFollowTheCapacityAndTheIndex) {
  // With 25 matches the page count is 25 / capacity in whole numbers plus one: 25 / 10 + 1 = 3 and
  // 25 / 5 + 1 = 6. Index 2 at capacity 10 skips 20 matches and leaves 5. The index stops at
  // 1000000000, so 1e300 is reported as page 1000000001.
  struct Case {
    Json capacity, index;
    long current, pages, pageIndex;
  } cases[] = {
      {10, 0, 10, 3, 1},              // 25 noodle houses
      {10, 2, 5, 3, 3},               // the last page
      {5, 0, 5, 6, 1},                // an exact multiple counts one page more
      {10, "x", 10, 3, 1},            // an index that is not a number asks for page 1
      {10, -7, 10, 3, 1},             // nor does a negative one go below it
      {0, 0, 1, 1, 1},                // capacity 0: one page; the service sends one
      {10, 1e300, 0, 3, 1000000001},  // far past the end, without overflow
  };
  for (const Case& c : cases) {
    // The capacity stays on s1, so each case sets its own before searching.
    op("s1", "setPageCapacity", {c.capacity});
    Json calls = run("s1", "poiSearchInCity", {"Beijing", "noodle", c.index});
    ASSERT_EQ(calls.size(), 1u) << c.capacity << " " << c.index;
    const Json& result = calls[0]["args"];
    // The total does not depend on the page asked for, even one past the end.
    EXPECT_EQ(result["totalNumber"], 25);
    EXPECT_EQ(result["currentNumber"], c.current) << c.capacity << " " << c.index;
    EXPECT_EQ(result["pageNumber"], c.pages) << c.capacity << " " << c.index;
    EXPECT_EQ(result["pageIndex"], c.pageIndex) << c.capacity << " " << c.index;
  }
}

TEST_F(NXGISSearchTest, BadArgumentsGetNoAnswerAndServiceFailuresTheErrorResult) {
  // Each row spoils one argument: a keyword that is not a string, a radius given as text, a centre
  // given as text, a single corner, no keyword, no city for the end, and a city that is a number.
  const Json bad[][2] = {
      {"poiSearchNearBy", {7, point(116.404, 39.915), 500}},
      {"poiSearchNearBy", {"cafe", point(116.404, 39.915), "500"}},
      {"poiSearchNearBy", {"cafe", "116.404,39.915", 500}},
      {"poiSearchInbounds", {"cafe", point(116.4, 39.9)}},
      {"poiSearchInCity", {"Beijing"}},
      {"drivingSearch", {node(3, 0), "Beijing", node(3, 6)}},
      {"transitSearch", {node(0, 3), node(6, 3), 5}},
  };
  for (const auto& [name, args] : bad) {
    // Comparing with Json(0) also rules out nullopt, so the object was found and the operation
    // itself returned 0.
    EXPECT_EQ(op("s1", name, args), Json(0)) << name;
    // answers() moves the clock on before it looks, so a late answer would be caught as well.
    EXPECT_TRUE(answers().empty()) << name << " " << args.dump();
  }
  DeviceNetwork::setType("none");
  // Well-formed arguments do get their one callback without a network, so the page hears of the
  // failure.
  Json calls = run("s1", "poiSearchNearBy", {"cafe", point(116.404, 39.915), 500});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["args"]["__state__"], -1);
  calls = run("s1", "drivingSearch", {node(3, 0), "Beijing", node(3, 6), "Beijing"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["args"]["__state__"], -1);
  // The error result still tells its kind of search; a successful driving search carries 1 too.
  EXPECT_EQ(calls[0]["args"]["__type__"], 1);
}

TEST_F(NXGISSearchTest, PoliciesTakeKnownNamesOnly) {
  auto search = std::dynamic_pointer_cast<NXGISSearch>(plugin()->__getNativeViewById("s1"));
  ASSERT_NE(search, nullptr);
  // The rows run in order on one object, so an ignored name shows as the numbers of the row above:
  // the lower-case name and the number 1 leave 6 in place, and a driving name leaves the transit
  // policy at 3.
  struct Case {
    const char* op;
    Json name;
    int driving, transit;
  } cases[] = {
      {"setDrivingPolicy", "DRIVING_NO_EXPRESSWAY", 6, 0},
      {"setDrivingPolicy", "driving_fee_first", 6, 0},
      {"setDrivingPolicy", 1, 6, 0},
      {"setDrivingPolicy", "DRIVING_DIS_FIRST", 2, 0},
      {"setTransitPolicy", "TRANSIT_WALK_FIRST", 2, 3},
      {"setTransitPolicy", "DRIVING_FEE_FIRST", 2, 3},
      {"setTransitPolicy", "TRANSIT_TIME_FIRST", 2, 0},
  };
  for (const Case& c : cases) {
    op("s1", c.op, {c.name});
    EXPECT_EQ(search->drivingPolicy(), c.driving) << c.name;
    EXPECT_EQ(search->transitPolicy(), c.transit) << c.name;
  }
  // The policy reaches the route: without expressways the ring is not used.
  op("s1", "setDrivingPolicy", {"DRIVING_NO_EXPRESSWAY"});
  Json calls = run("s1", "drivingSearch", {node(3, 0), "Beijing", node(3, 6), "Beijing"});
  ASSERT_EQ(calls.size(), 1u);
  // Copied, because calls is assigned again below.
  const Json noExpressway = calls[0]["args"]["routeList"][0];
  op("s1", "setDrivingPolicy", {"DRIVING_FEE_FIRST"});
  calls = run("s1", "drivingSearch", {node(3, 0), "Beijing", node(3, 6), "Beijing"});
  const Json noTolls = calls[0]["args"]["routeList"][0];
  // Both searches have the same ends and cities, so the difference in length comes from the
  // policy.
  EXPECT_LT(noExpressway["distance"].get<int>(), noTolls["distance"].get<int>());
}

TEST_F(NXGISSearchTest, ARouteSearchRegistersRoutesAndASecondOneWaitsForNone) {
  // The second search starts while the first is out: it is answered at once with the error.
  op("s1", "drivingSearch", {"Willow Cafe", "Beijing", "Noodle House 25", "Beijing"});
  // With a wait of 0 the first search has no time to finish, so the one answer belongs to the
  // second.
  Json calls = run("s1", "walkingSearch", {node(3, 1), "Beijing", node(3, 5), "Beijing"}, 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["args"]["__state__"], -1);
  // A POI search during the route search is still answered; then the route.
  calls = run("s1", "poiSearchNearBy", {"cafe", point(116.404, 39.915), 500}, 1);
  // The nearby search overtakes the route search that began before it, and the refused search has
  // not cancelled that one.
  ASSERT_EQ(calls.size(), 2u) << calls.dump();
  EXPECT_EQ(calls[0]["args"]["__type__"], 0);
  const Json& route = calls[1]["args"];
  EXPECT_EQ(route["__state__"], 0);
  EXPECT_EQ(route["__type__"], 1);
  EXPECT_EQ(route["routeNumber"], 1);
  // The start was given by name, so this latitude is that of the place found for it.
  EXPECT_DOUBLE_EQ(route["startPosition"]["latitude"].get<double>(), 39.9165);
  EXPECT_DOUBLE_EQ(route["endPosition"]["longitude"].get<double>(), 116.4104);
  const Json& first = route["routeList"][0];
  const std::string uuid = first["_UUID_"];
  EXPECT_TRUE(uuid.starts_with("nativeroute")) << uuid;
  EXPECT_EQ(first["routeTip"], "");
  EXPECT_EQ(first["pointCount"], first["pointList"].size());
  EXPECT_GT(first["distance"].get<int>(), 700);
  // The route is the page's to place: a start node, direction nodes, an end node.
  auto overlay = std::dynamic_pointer_cast<NXGISRoute>(plugin()->__getNativeViewById(uuid));
  ASSERT_NE(overlay, nullptr);
  // With three markers or more, front, back and the loop between them each have something to
  // check.
  ASSERT_GE(overlay->markers().size(), 3u);
  EXPECT_EQ(overlay->markers().front()->type(), NXGISMarker::start);
  EXPECT_EQ(overlay->markers().back()->type(), NXGISMarker::end);
  // Writing i + 1 < size() leaves out the last marker without subtracting from an unsigned size.
  for (std::size_t i = 1; i + 1 < overlay->markers().size(); ++i)
    EXPECT_EQ(overlay->markers()[i]->type(), NXGISMarker::direction);
  // After it, the next route search runs; a place that is not found fails it.
  calls = run("s1", "walkingSearch", {"Nowhere Plaza", "Beijing", node(3, 5), "Beijing"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["args"]["__state__"], -1);
  // Succeeds only if the failed search before it gave up its turn.
  calls = run("s1", "walkingSearch", {node(3, 1), "Beijing", node(3, 5), "Beijing"});
  EXPECT_EQ(calls[0]["args"]["__state__"], 0);
}

TEST_F(NXGISSearchTest, TransitRoutesMarkTheWalkStartAndTheBoarding) {
  // Both ends lie 0.0004 degrees of latitude off their rows, so neither is on the row itself and
  // the trip needs more than the ride.
  Json calls = run("s1", "transitSearch",
                   {point(116.4042, CLWorldTown::rowLatitude(0) + 0.0004),
                    point(116.4042, CLWorldTown::rowLatitude(6) - 0.0004), "Beijing"});
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0]["args"]["__state__"], 0);
  const std::string uuid = calls[0]["args"]["routeList"][0]["_UUID_"];
  auto overlay = std::dynamic_pointer_cast<NXGISOverlay>(plugin()->__getNativeViewById(uuid));
  ASSERT_NE(overlay, nullptr);
  std::vector<int> types;
  for (const auto& marker : overlay->markers()) types.push_back(marker->type());
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types.front(), NXGISMarker::start);
  // The trip has a single ride, so there is exactly one boarding marker, and the search for it
  // below has one match.
  EXPECT_EQ(std::count(types.begin(), types.end(), NXGISMarker::bus), 1);
  EXPECT_EQ(types.back(), NXGISMarker::end);
  auto boarding = std::find_if(overlay->markers().begin(), overlay->markers().end(),
                               [](const auto& m) { return m->type() == NXGISMarker::bus; });
  EXPECT_NE((*boarding)->title().find("Take Line 5: get on at Gate Road & South Ring"),
            std::string::npos)
      << (*boarding)->title();
  ASSERT_NE(overlay->startPoint(), nullptr);
  // The overlay keeps the longitude that was asked for.
  EXPECT_DOUBLE_EQ(overlay->startPoint()->longitude(), 116.4042);
}

TEST_F(NXGISSearchTest, APageRouteNeedsTwoReadablePointsAndHidesOnItsMap) {
  // The second point of r0 has no readable number and r1 has no second point at all; neither
  // leaves an object behind.
  app_->call("Maps.createObject", {"r0", "route", {point(116.4, 39.9), {{"longitude", "x"}}}});
  app_->call("Maps.createObject", {"r1", "route", {point(116.4, 39.9)}});
  EXPECT_EQ(plugin()->__getNativeViewById("r0"), nullptr);
  EXPECT_EQ(plugin()->__getNativeViewById("r1"), nullptr);
  // A coordinate may come as text: "116.405" is read as a number, unlike the "x" above.
  app_->call(
      "Maps.createObject",
      {"r2", "route", {point(116.403, 39.914), {{"longitude", "116.405"}, {"latitude", 39.916}}}});
  auto route = std::dynamic_pointer_cast<NXGISRoute>(plugin()->__getNativeViewById("r2"));
  ASSERT_NE(route, nullptr);
  ASSERT_EQ(route->markers().size(), 2u);
  EXPECT_EQ(route->pointCount(), 2u);
  // The page gave two points and no path, so the distance stays 0.
  EXPECT_EQ(route->distance(), 0u);
  app_->call("Maps.createObject", {"m1", "mapview", {{{"zoom", 16}}, 0, 0, 390, 600}});
  op("m1", "addOverlay", {"r2"});
  auto map = std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById("m1"));
  ASSERT_NE(map, nullptr);
  // Lets pending work finish before the view of the start marker is asked for.
  app_->runUntilIdle();
  auto start = map->mapView()->viewForAnnotation(route->markers()[0]);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->reuseIdentifier(), "start_node");
  EXPECT_EQ(map->mapView()->overlays().size(), 1u);
  // Hiding acts in two ways: the marker's view stays and is marked hidden, while the overlay
  // leaves the map's list and comes back with show.
  op("r2", "hide", Json::array());
  EXPECT_TRUE(start->isHidden());
  EXPECT_TRUE(map->mapView()->overlays().empty());
  op("r2", "show", Json::array());
  EXPECT_FALSE(start->isHidden());
  EXPECT_EQ(map->mapView()->overlays().size(), 1u);
  // Closing the map lists the route with what was on it.
  app_->call("Maps.execMethod", {"map", {"close", "m1"}});
  // The test's own reference keeps the route alive, so what is checked is that its link to the
  // closed map is gone.
  EXPECT_EQ(route->belongMapview(), nullptr);
}

TEST(NXGISRouteTest, StepsWithoutCoordinatesGetNoNodeAndDirectionsFollowTheTable) {
  AMapPath path;
  path.distance = 300;
  // Step points are text with longitude first. The second step has none, and the last holds a
  // pair, x,y, that cannot be read.
  path.steps = {{"head", "", "A", "116.400000,39.900000;116.401000,39.900000", 100, 10, 0},
                {"lost", "东", "B", "", 100, 10, 0},
                {"turn", "南", "C", "116.401000,39.900000;116.401000,39.899000", 100, 10, 0},
                {"plain", "", "D", "116.401000,39.899000;x,y;116.402000,39.899000", 0, 0, 0}};
  auto route =
      NXGISRoute::routeWithRoute_withOrigin_withDest(path, {39.9, 116.4}, {39.899, 116.402});
  ASSERT_EQ(route->markers().size(), 4u);  // three steps with points and the end
  EXPECT_EQ(route->markers()[0]->type(), NXGISMarker::start);
  EXPECT_EQ(route->markers()[1]->type(), NXGISMarker::direction);
  EXPECT_EQ(route->markers()[1]->degree(), 180);
  // The last step has no orientation, so it becomes a plain node with degree 0, not the -1 that
  // the lookup below gives for empty text.
  EXPECT_EQ(route->markers()[2]->type(), NXGISMarker::node);
  EXPECT_EQ(route->markers()[2]->degree(), 0);
  EXPECT_EQ(route->markers()[3]->type(), NXGISMarker::end);
  // 2 + 0 + 2 + 2: the unreadable pair is dropped, and a point where one step ends and the next
  // starts counts twice.
  EXPECT_EQ(route->pointCount(), 6u);
  EXPECT_EQ(route->distance(), 300u);
  // Degrees run clockwise from north. North-east gives 0, the same as north, while empty text
  // gives -1.
  struct Case {
    const char* orientation;
    int degree;
  } cases[] = {{"东", 90}, {"南", 180}, {"西", 270}, {"北", 0}, {"东北", 0}, {"", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(NXGISOverlay::degreeWithOrientation(c.orientation), c.degree) << c.orientation;
}
