/*
 * Runs map scripts in the page context of a test application and checks the "mapCallback" entries
 * that appear in the frame's transcript. The scripts come straight from NXMapScripts, from a map
 * tap or from searches. Callbacks arrive through the application's queue, so it is run before the
 * entries are read. Entries pile up over a test, which is why later ones are picked by index or
 * from the back.
 */
#include <gtest/gtest.h>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/location/CLWorldMap.h"
#include "platform/location/CLWorldTown.h"
#include "platform/maps/AMapSearchAPI.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapScripts.h"
#include "plugins/location/pagemap/NXMapView.h"
#include "tests/harness/TestApp.h"

namespace {
using Json = nlohmann::ordered_json;

// The "mapCallback" entries of a frame.
Json mapCallbacks(TestApp& app, const std::string& frame = "main") {
  Json list = Json::array();
  for (const Json& entry : app.transcript(frame)) {
    if (entry.contains("mapCallback")) list.push_back(entry);
  }
  return list;
}

// The handler writes into a local variable by reference, so the queue has to run before the
// function returns. The error text is ignored; a caller sees only the value.
std::optional<Json> evaluate(TestApp& app, const std::string& script) {
  std::optional<Json> value;
  app.frame("main")->evaluateJavaScript_completionHandler(
      script, [&](const std::optional<Json>& result, const std::optional<std::string>&) {
        value = result;
      });
  app.runUntilIdle();
  return value;
}
}  // namespace

TEST(NXMapPageFrameworkTest, MapScriptsReachTheFrameAsCallbackLines) {
  TestApp app(Json{{"Maps", "NXMap"}});
  EXPECT_EQ(evaluate(app, "[window === this, typeof qiro.maps.Point, typeof __mapCallback__]"),
            Json::parse(R"([true, "function", "undefined"])"));
  // Every template the map writes, hostile ids included, arrives whole.
  const std::string hostile = "a'b\\\"c</script>\u2028d";
  // The hostile id holds a single quote, a backslash, a double quote, a closing script tag and
  // U+2028, which JavaScript before ES2019 treated as a line end inside a string literal.
  const std::string scripts[] = {
      NXMapScripts::mapClick(116.403865, 39.915136, "m1"),
      NXMapScripts::markerClick(hostile),
      NXMapScripts::userLocationFailed("cb"),
      NXMapScripts::poiFailed(NXMapPlugin::qiroObject(), "s1"),
  };
  for (const auto& script : scripts) evaluate(app, script);
  Json lines = mapCallbacks(app);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], Json::parse(R"({"mapCallback": "m1", "args": {"callbackType": "click",
      "payload": {"longitude": 116.403865, "latitude": 39.915136}}})"));
  EXPECT_EQ(lines[1]["mapCallback"], hostile);
  EXPECT_EQ(lines[1]["args"], Json::parse(R"({"type": "markerclick"})"));
  // A failed location reports `state`, while a failed place search reports `__state__`.
  EXPECT_EQ(lines[2]["args"]["state"], -1);
  EXPECT_EQ(lines[3]["args"]["__state__"], -1);
  EXPECT_EQ(lines[3]["args"]["poiList"], nullptr);
  // Payloads JSON cannot carry: undefined goes as null, a cycle is the page's error.
  evaluate(app, "qiro.maps.__bridge__.execCallback(5)");
  evaluate(app, "var o = {}; o.o = o; qiro.maps.__bridge__.execCallback('x', o)");
  lines = mapCallbacks(app);
  // Five, not six: the call with no payload wrote a line, its number id turned into text, while
  // the cyclic object wrote none.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], Json::parse(R"({"mapCallback": "5", "args": null})"));
  // Each new page context has it afresh.
  app.frame("main")->webEngine()->didCommitPage();
  EXPECT_EQ(evaluate(app, "typeof qiro.maps.__bridge__.execCallback"), "function");
}

TEST(NXMapPageFrameworkTest, OnlyApplicationsWithPageMapsHaveIt) {
  TestApp app(Json{{"Storage", "NXStorage"}});
  // typeof does not throw on an undeclared name, so both can be asked for at once. The result is
  // the two words joined.
  EXPECT_EQ(evaluate(app, "typeof qiro + typeof window"), "undefinedundefined");
}

TEST(NXMapPageFrameworkTest, AMapTapPrintsItsCallbackLine) {
  TestApp app(Json{{"Maps", "NXMap"}});
  app.call("Maps.createObject", {"m1", "mapview", {{{"zoom", 16}}, 0, 0, 300, 300}});
  auto plugin = std::dynamic_pointer_cast<NXMapPlugin>(
      MVRPluginDispatcher::pluginFor(app.frame("main"), "Maps"));
  auto map = std::dynamic_pointer_cast<NXMapView>(plugin->__getNativeViewById("m1"));
  ASSERT_NE(map, nullptr);
  // The delegate method is called directly in place of a touch. This coordinate has its latitude
  // first, unlike the arguments of the script templates.
  map->mapView_didSingleTappedAtCoordinate(map->mapView(), {39.9, 116.4});
  app.runUntilIdle();
  Json lines = mapCallbacks(app);
  ASSERT_FALSE(lines.empty());
  // Taken from the back, so lines written while the map was being set up would not matter.
  EXPECT_EQ(lines.back()["args"]["callbackType"], "click");
  EXPECT_EQ(lines.back()["args"]["payload"]["latitude"], 39.9);
}

TEST(NXMapPageFrameworkTest, SearchResultsReachThePageAsPositionsAndRoutes) {
  // This state is reached through static functions and is not tied to one TestApp, so it is
  // cleared before the application is built.
  CLWorldMap::resetForTesting();
  AMapSearchAPI::resetForTesting();
  {
    TestApp app(Json{{"Maps", "NXMap"}});
    app.call("Maps.createObject", {"s1", "search", Json::array()});
    auto plugin = std::dynamic_pointer_cast<NXMapPlugin>(
        MVRPluginDispatcher::pluginFor(app.frame("main"), "Maps"));
    MVRJSOperable* search = plugin->nativeObjectForUUID("s1");
    ASSERT_NE(search, nullptr);
    // Positions come from the town's own row and column functions, so the route's start can be
    // compared exactly with node(1, 1) below.
    const auto node = [](int row, int column) {
      return Json{{"longitude", CLWorldTown::columnLongitude(column)},
                  {"latitude", CLWorldTown::rowLatitude(row)}};
    };
    search->performJSOperation("poiSearchNearBy",
                               {"cafe", {{"longitude", 116.404}, {"latitude", 39.915}}, 500});
    // Time is moved on between the two searches so that the place result can arrive first; the
    // checks rely on lines[0] being the places and lines[1] the route.
    app.advance(0.2);
    search->performJSOperation("drivingSearch", {node(1, 1), "Beijing", node(3, 3), "Beijing"});
    app.advance(0.5);
    const Json lines = mapCallbacks(app);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["args"]["poiList"][0]["name"], "Lantern Café");
    EXPECT_DOUBLE_EQ(lines[0]["args"]["poiList"][0]["point"]["longitude"].get<double>(), 116.4045);
    const Json& route = lines[1]["args"]["routeList"][0];
    EXPECT_EQ(route["startPoint"], node(1, 1));
    EXPECT_GT(route["pointCount"].get<int>(), 1);
  }
  // The inner block has already destroyed the application, so nothing of it is using the world map
  // when it is reset.
  CLWorldMap::resetForTesting();
}
