#include <gtest/gtest.h>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRPluginDispatcher.h"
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
  EXPECT_EQ(lines[2]["args"]["state"], -1);
  EXPECT_EQ(lines[3]["args"]["__state__"], -1);
  EXPECT_EQ(lines[3]["args"]["poiList"], nullptr);
  // Payloads JSON cannot carry: undefined goes as null, a cycle is the page's error.
  evaluate(app, "qiro.maps.__bridge__.execCallback(5)");
  evaluate(app, "var o = {}; o.o = o; qiro.maps.__bridge__.execCallback('x', o)");
  lines = mapCallbacks(app);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[4], Json::parse(R"({"mapCallback": "5", "args": null})"));
  // Each new page context has it afresh.
  app.frame("main")->webEngine()->didCommitPage();
  EXPECT_EQ(evaluate(app, "typeof qiro.maps.__bridge__.execCallback"), "function");
}

TEST(NXMapPageFrameworkTest, OnlyApplicationsWithPageMapsHaveIt) {
  TestApp app(Json{{"Storage", "NXStorage"}});
  EXPECT_EQ(evaluate(app, "typeof qiro + typeof window"), "undefinedundefined");
}

TEST(NXMapPageFrameworkTest, AMapTapPrintsItsCallbackLine) {
  TestApp app(Json{{"Maps", "NXMap"}});
  app.call("Maps.createObject", {"m1", "mapview", {{{"zoom", 16}}, 0, 0, 300, 300}});
  auto plugin = std::dynamic_pointer_cast<NXMapPlugin>(
      MVRPluginDispatcher::pluginFor(app.frame("main"), "Maps"));
  auto map = std::dynamic_pointer_cast<NXMapView>(plugin->__getNativeViewById("m1"));
  ASSERT_NE(map, nullptr);
  map->mapView_didSingleTappedAtCoordinate(map->mapView(), {39.9, 116.4});
  app.runUntilIdle();
  Json lines = mapCallbacks(app);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["args"]["callbackType"], "click");
  EXPECT_EQ(lines.back()["args"]["payload"]["latitude"], 39.9);
}
