/*
 * Exercises the page map plugin from the page's calls to the native result: objects created by id,
 * pixels drawn, values returned and scripts written back. Calls enter through app_->call as a page
 * makes them, or through op(), which finds an object by id, performs one operation and runs the
 * application until idle. Location, permission, consent and device settings are static state that
 * outlives an application, so they are reset before one is built and after it is gone.
 */
#include <gtest/gtest.h>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRCoreSettings.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/GCJ02Transform.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIViewRenderer.h"
#include "plugins/location/pagemap/NXMapCircle.h"
#include "plugins/location/pagemap/NXMapMarker.h"
#include "plugins/location/pagemap/NXMapPlugin.h"
#include "plugins/location/pagemap/NXMapScripts.h"
#include "plugins/location/pagemap/NXMapView.h"
#include "tests/harness/TestApp.h"
#include "tests/support/ImageFixtures.h"

namespace {
using Json = nlohmann::ordered_json;

class NXMapTest : public testing::Test {
 protected:
  void SetUp() override {
    resetDevice();
    app_ = std::make_unique<TestApp>(Json{{"Maps", "NXMap"}});
  }
  void TearDown() override {
    // The application goes first, so nothing of it is left running when the device state it used
    // is reset.
    app_.reset();
    resetDevice();
  }
  static void resetDevice() {
    DevicePermissions::resetForTesting();
    CLLocationManager::resetForTesting();
    CLDevicePosition::resetForTesting();
    AMapPrivacyConsent::resetForTesting();
    UIDeviceSettings::resetForTesting();
  }
  Ref<NXMapPlugin> plugin(const std::string& frame = "main") {
    return std::dynamic_pointer_cast<NXMapPlugin>(
        MVRPluginDispatcher::pluginFor(app_->frame(frame), "Maps"));
  }
  // An empty result means that no object has this id or that the object refused the operation
  // name. That differs from Json(false), which comes from a known operation that turned down its
  // argument. The value is taken before the queue runs, so later answers show only in the
  // transcript.
  std::optional<Json> op(const std::string& uuid, const std::string& name, Json args) {
    MVRJSOperable* object = plugin()->nativeObjectForUUID(uuid);
    if (object == nullptr) return std::nullopt;
    auto value = object->performJSOperation(name, args);
    app_->runUntilIdle();
    return value;
  }
  // The scripts written into the frame.
  std::vector<std::string> scripts(const std::string& frame = "main") {
    std::vector<std::string> list;
    for (const Json& entry : app_->transcript(frame)) {
      if (entry.contains("script")) list.push_back(entry["script"]);
    }
    return list;
  }
  std::unique_ptr<TestApp> app_;
};
}  // namespace

TEST_F(NXMapTest, AMarkerFromThePageShowsAsAPinOnItsMap) {
  app_->call("Maps.createObject", {"m1", "mapview", {{{"zoom", 16}}, 0, 0, 390, 600}});
  app_->call("Maps.createObject",
             {"p1", "marker", {{{"longitude", 116.404}, {"latitude", 39.915}}}});
  ASSERT_TRUE(op("m1", "addOverlay", {"p1"}).has_value());
  auto map = std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById("m1"));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->zoomLevel(), 16);
  // Coordinates in this form are latitude first, the reverse of the order in which the page lists
  // them.
  CGPoint pin = map->mapView()->convertCoordinate_toPointToView({39.915, 116.404}, nullptr);
  auto image = UIViewRenderer::imageOfView(map, 1);
  // The pin stands on its point with its bottom edge, so a pixel 19 points higher falls inside the
  // pin. Scale 1 makes points and pixels the same.
  EXPECT_TRUE(fixtures::near(fixtures::pixelAt(image->pixels(), pin.x, pin.y - 19), {219, 41, 36}));
  // A second object under the same id leaves the first in place; other operations are
  // refused.
  app_->call("Maps.createObject", {"m1", "marker", {{{"longitude", 1}, {"latitude", 2}}}});
  EXPECT_EQ(plugin()->__getNativeViewById("m1"), map);
  // Closing goes through the plugin's execMethod. As an operation on the map object it is refused,
  // and so is the name of the dispatching method itself.
  EXPECT_FALSE(op("m1", "close", Json::array()).has_value());
  EXPECT_FALSE(op("m1", "performJSOperation", Json::array()).has_value());
}

TEST_F(NXMapTest, ZoomIsClampedAndChangesAreWrittenToThePage) {
  struct Case {
    // No zoom gives 3, the lower limit, and 25 is cut to 19, the upper one. 12.7 loses its
    // fraction and is not rounded to 13. The text "9" is not read as a number, so it also gives 3.
    Json options;
    int zoom;
  } cases[] = {
      {Json::object(), 3}, {{{"zoom", 25}}, 19}, {{{"zoom", 12.7}}, 12}, {{{"zoom", "9"}}, 3}};
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs its own id, because creating a second object under a used id leaves the
    // first in place.
    std::string uuid = "z" + std::to_string(n++);
    app_->call("Maps.createObject", {uuid, "mapview", {c.options, 0, 0, 100, 100}});
    auto map = std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById(uuid));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->zoomLevel(), c.zoom) << c.options.dump();
  }
  // This map stood at 3, so the request for 30 is a real change. The page must be told the clamped
  // 19, not the number it asked for.
  op("z0", "setZoom", {30});
  auto written = scripts();
  ASSERT_FALSE(written.empty());
  EXPECT_NE(written.back().find("execCallback('z0', {callbackType:'change',zoom:19,"),
            std::string::npos)
      << written.back();
  Json bounds = *op("z0", "getBounds", Json::array());
  EXPECT_GT(bounds["northease"]["latitude"].get<double>(),
            bounds["southwest"]["latitude"].get<double>());
}

TEST_F(NXMapTest, GetMapByIdAndClose) {
  // A name that is not found still gets an object as its answer, with an empty id and zoom 0, not
  // null.
  Json none = Json::parse(app_->callSync("Maps.getMapById", {"nothing"}));
  EXPECT_EQ(none, Json::parse(R"({"uuid": "", "options": {"zoom": 0}})"));
  app_->call("Maps.createObject", {"m1", "mapview", {{{"zoom", 5}}, 0, 0, 100, 100}, "Main"});
  // The map was named "Main", so this also shows that the lookup ignores letter case.
  Json found = Json::parse(app_->callSync("Maps.getMapById", {"main"}));
  EXPECT_EQ(found["uuid"], "m1");
  EXPECT_EQ(found["options"]["zoom"], 5);
  app_->call("Maps.createObject", {"p1", "marker", {{{"longitude", 1}, {"latitude", 2}}}});
  op("m1", "addOverlay", {"p1"});
  auto map = std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById("m1"));
  auto marker = std::dynamic_pointer_cast<NXMapMarker>(plugin()->__getNativeViewById("p1"));
  ASSERT_TRUE(map && marker);
  EXPECT_EQ(marker->belongMapview(), map);
  app_->call("Maps.execMethod", {"map", {"close", "m1"}});
  EXPECT_EQ(plugin()->__getNativeViewById("m1"), nullptr);
  // Closing a map takes only the map out of the plugin; the markers on it stay.
  EXPECT_NE(plugin()->__getNativeViewById("p1"), nullptr);
  // Neither link keeps the other alive, and close cuts both.
  EXPECT_EQ(marker->belongMapview(), nullptr);
  EXPECT_EQ(map->jsBridge(), nullptr);
  // The test's own reference is dropped next, while the marker is still held here. If the marker,
  // or anything else, kept the map alive, lock() would still find it.
  WeakRef<NXMapView> gone = map;
  map.reset();
  EXPECT_EQ(gone.lock(), nullptr);
}

TEST_F(NXMapTest, ShapesDrawWithTheirColoursAndKeepAlphaAcrossChanges) {
  app_->call("Maps.createObject", {"m1", "mapview", {{{"zoom", 16}}, 0, 0, 300, 300}});
  const Json centre = {{"longitude", 116.403865}, {"latitude", 39.915136}};
  // The radius is accepted as text when the circle is created, although setRadius refuses text
  // further down.
  app_->call("Maps.createObject", {"c1", "circle", {centre, "150"}});
  // The 7 between the two positions is no position and is left out, so the polygon ends up with 2
  // points.
  app_->call("Maps.createObject", {"g1",
                                   "polygon",
                                   {{{{"longitude", 116.40}, {"latitude", 39.917}},
                                     7,
                                     {{"longitude", 116.41}, {"latitude", 39.917}}}}});
  auto map = std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById("m1"));
  auto circle = std::dynamic_pointer_cast<NXMapCircle>(plugin()->__getNativeViewById("c1"));
  auto polygon = std::dynamic_pointer_cast<NXMapOverlay>(plugin()->__getNativeViewById("g1"));
  ASSERT_TRUE(map && circle && polygon);
  EXPECT_EQ(circle->radius(), 150);
  EXPECT_EQ(polygon->overlay()->pointCount(), 2u);
  // Defaults: black, width 5. Opacity then colour: red at the earlier alpha; a colour's own
  // alpha does not count; a radius as text and an empty path are refused.
  EXPECT_EQ(polygon->lineWidth(), 5);
  op("c1", "setFillOpacity", {0.5});
  op("c1", "setFillColor", {"rgba(255, 0, 0, 0.1)"});
  EXPECT_DOUBLE_EQ(circle->fillColor()->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(circle->fillColor()->red(), 1);
  EXPECT_EQ(op("c1", "setRadius", {"200"}), Json(false));
  EXPECT_EQ(op("g1", "setPath", {Json::array()}), Json(false));
  // The refused empty path must leave the earlier points in place.
  EXPECT_EQ(polygon->overlay()->pointCount(), 2u);
  // Hidden while added: listed, not drawn, until shown.
  op("c1", "hide", Json::array());
  op("m1", "addOverlay", {"c1"});
  EXPECT_EQ(circle->belongMapview(), map);
  EXPECT_TRUE(map->mapView()->overlays().empty());
  // Changing the shape of a hidden circle must not put it on the map as a side effect.
  op("c1", "setCenter", {centre});
  EXPECT_TRUE(map->mapView()->overlays().empty());
  op("c1", "show", Json::array());
  ASSERT_EQ(map->mapView()->overlays().size(), 1u);
  op("c1", "setFillOpacity", {1});
  // The middle of the 300 x 300 view, inside the circle. Full opacity keeps the map below from
  // mixing into the colour, so it can be compared with plain red.
  auto pixel = fixtures::pixelAt(UIViewRenderer::imageOfView(map, 1)->pixels(), 150, 150);
  EXPECT_TRUE(fixtures::near(pixel, fixtures::kRed)) << pixel[0] << "," << pixel[1];
  // The renderer follows a change made while on the map.
  op("c1", "setFillColor", {"#0000ff"});
  EXPECT_TRUE(fixtures::near(
      fixtures::pixelAt(UIViewRenderer::imageOfView(map, 1)->pixels(), 150, 150), fixtures::kBlue));
  op("m1", "addOverlay", {"g1"});
  app_->call("Maps.execMethod", {"map", {"close", "m1"}});
  // Closing cuts the link from shapes too, not only from markers.
  EXPECT_EQ(circle->belongMapview(), nullptr);
}

TEST_F(NXMapTest, UserLocationWaitersHearTheNextFixWhereTheyMay) {
  // Permission and consent are given before the map is created; the AMap SDK requires its privacy
  // calls to come before other use of its interfaces.
  DevicePermissions::current().setStatus("location", DevicePermissions::Status::authorized);
  AMapPrivacyConsent::updatePrivacyShow(1, 1);
  AMapPrivacyConsent::updatePrivacyAgree(1);
  app_->call("Maps.createObject", {"m1", "mapview", {{{"zoom", 16}}, 0, 0, 300, 300}, "shared"});
  app_->frame("other");
  app_->frame("stranger");
  // "other" hears the map's events, as a frame that looked it up does.
  std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById("m1"))
      ->addEvtCallbackId("other");
  // Two waiters in web views that hear the map, one naming a web view that does not: that one
  // is answered in the map's own frame.
  op("m1", "getUserLocation", {"cb1", "other"});
  op("m1", "getUserLocation", {"cb2", "main"});
  op("m1", "getUserLocation", {"cb3", "stranger"});
  // A number in place of the callback id must not disturb the requests already waiting.
  op("m1", "getUserLocation", {7});
  auto contains = [](const std::vector<std::string>& list, const std::string& text) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& s) { return s.find(text) != std::string::npos; });
  };
  // There is no position yet, so the requests have to wait and nobody may have been answered.
  EXPECT_FALSE(contains(scripts(), "execCallback"));
  CLDevicePosition::current().injectLocation({{"lat", 39.9}, {"lon", 116.39}});
  app_->runUntilIdle();
  // The injected position is WGS-84, while the page receives GCJ-02, the shifted system used by
  // maps in China. The expected text is built with the same transform and number format, longitude
  // first.
  auto gcj = GCJ02Transform::fromWGS84(39.9, 116.39);
  const std::string point =
      "Point(" + NXMapScripts::fixed(gcj.longitude) + "," + NXMapScripts::fixed(gcj.latitude) + ")";
  EXPECT_TRUE(contains(scripts("other"), "execCallback('cb1', args)"));
  EXPECT_TRUE(contains(scripts("other"), point));
  EXPECT_TRUE(contains(scripts(), "execCallback('cb2', args)"));
  EXPECT_TRUE(contains(scripts(), "execCallback('cb3', args)"));
  EXPECT_TRUE(scripts("stranger").empty());
  // Later fixes refresh the stored place: a new request is answered at once with the latest.
  CLDevicePosition::current().injectLocation({{"lat", 39.95}, {"lon", 116.42}});
  app_->runUntilIdle();
  op("m1", "getUserLocation", {"cb4"});
  auto latest = GCJ02Transform::fromWGS84(39.95, 116.42);
  // This request names no web view, so its answer is looked for in the map's own frame, as the
  // latest script there.
  EXPECT_NE(scripts().back().find("Point(" + NXMapScripts::fixed(latest.longitude) + ","),
            std::string::npos)
      << scripts().back();
  EXPECT_NE(scripts().back().find("'cb4'"), std::string::npos);
}

TEST_F(NXMapTest, UserLocationFailureAnswersEveryWaiter) {
  DevicePermissions::current().setStatus("location", DevicePermissions::Status::denied);
  app_->call("Maps.createObject", {"m1", "mapview", {Json::object(), 0, 0, 300, 300}});
  MVRJSOperable* map = plugin()->nativeObjectForUUID("m1");
  ASSERT_NE(map, nullptr);
  // op() is avoided here because it runs the queue after each operation. Both requests must be
  // waiting before the application runs, so that one refusal has to answer them both.
  map->performJSOperation("getUserLocation", {"a", "main"});
  map->performJSOperation("getUserLocation", {"b"});
  app_->runUntilIdle();
  auto written = scripts();
  int failures = 0;
  for (const auto& script : written) {
    // A failure still carries a point, at 0,0, so `state` is what tells it from a real position.
    // The count must be exactly 2, one script for each request.
    if (script.find("'state':-1") != std::string::npos &&
        script.find("Point(0.000000,0.000000)") != std::string::npos)
      ++failures;
  }
  EXPECT_EQ(failures, 2);
}

TEST_F(NXMapTest, StylesZoomControlAndSystemMaps) {
  app_->call("Maps.createObject", {"m1", "mapview", {{{"zoom", 10}}, 0, 0, 300, 400}});
  auto map = std::dynamic_pointer_cast<NXMapView>(plugin()->__getNativeViewById("m1"));
  ASSERT_NE(map, nullptr);
  app_->call("Maps.setStyles", {"m1",
                                {{"zoom", 14},
                                 {"type", "MAPTYPE_SATELLITE"},
                                 {"traffic", true},
                                 {"zoomControls", true},
                                 {"left", 10},
                                 {"height", 200}}});
  EXPECT_EQ(map->zoomLevel(), 14);
  EXPECT_EQ(map->mapView()->mapType(), 1);
  EXPECT_TRUE(map->mapView()->isShowTraffic());
  // Keys that are not given keep their values: only left and height change here, and the width is
  // still 300 in the control's check below.
  EXPECT_EQ(map->frame().origin.x, 10);
  EXPECT_EQ(map->frame().size.height, 200);
  EXPECT_EQ(map->options()["left"], 10);
  // The zoom control: bottom right, 3 points in, showing and setting the zoom.
  auto control = map->zoomControlView();
  ASSERT_NE(control, nullptr);
  // The height has just gone from 400 to 200, so layout is forced before the control's position is
  // read.
  map->layoutIfNeeded();
  EXPECT_EQ(CGRectGetMaxX(control->frame()), 300 - 3);
  EXPECT_EQ(CGRectGetMaxY(control->frame()), 200 - 3);
  EXPECT_EQ(control->value(), 14);
  EXPECT_EQ(control->minimumValue(), 3);
  EXPECT_EQ(control->maximumValue(), 19);
  op("m1", "setZoom", {25});
  // The control shows the clamped zoom, not the 25 that was asked for.
  EXPECT_EQ(control->value(), 19);
  control->setValue(5);
  // Setting the value in code does not send the event in UIKit, so it is sent by hand to act as
  // the user's tap.
  control->sendActionsForControlEvents(UIControlEventValueChanged);
  EXPECT_EQ(map->zoomLevel(), 5);
  // The number 0 counts as false and hides the control.
  op("m1", "showZoomControls", {0});
  EXPECT_TRUE(control->isHidden());
  // Only "position" changed: the view is placed afresh by the host.
  app_->call("Maps.setStyles", {"m1", {{"position", "absolute"}}});
  EXPECT_EQ(map->positionType(), 1);
  // The new key joins the stored options.
  EXPECT_EQ(map->options()["position"], "absolute");
  EXPECT_NE(map->superview(), nullptr);
  // Non-dictionary styles change nothing.
  app_->call("Maps.setStyles", {"m1", "zoom"});
  app_->call("Maps.setStyles", {"m1", Json::array({1, 2})});
  // Still the 5 that was set through the control.
  EXPECT_EQ(map->zoomLevel(), 5);

  // Route guidance: https on every generation; points given as texts open nothing.
  const Json to = {{"longitude", 116.4}, {"latitude", 39.9}};
  const Json from = {{"longitude", 116.3}, {"latitude", 39.8}};
  struct Case {
    // The generation picks the address: 3 gives Apple's maps with the two positions, 1 adds a
    // driving flag and the place name, and 0 gives Google's maps. The first argument is the
    // destination and ends up in daddr, latitude first. The name is percent-encoded, so the & in
    // "Home & Co" cannot start a new query parameter.
    long generation;
    std::string url;
  } cases[] = {
      {3, "https://maps.apple.com/?saddr=39.800000,116.300000&daddr=39.900000,116.400000"},
      {1,
       "https://maps.apple.com/?saddr=39.800000,116.300000&daddr=39.900000,116.400000&dirflg=d&q="
       "Home%20%26%20Co"},
      {0, "https://maps.google.com/maps?daddr=39.900000,116.400000&saddr=39.800000,116.300000"},
  };
  auto app = UIApplication::sharedApplication();
  for (const Case& c : cases) {
    // Set before each call, because the address is chosen when the map is opened.
    UIDeviceSettings::current().osGenerationCode = c.generation;
    app_->call("Maps.execMethod", {"map", {"openSysMap", {to, "Home & Co", from}}});
    ASSERT_FALSE(app->openedURLs().empty());
    EXPECT_EQ(app->openedURLs().back(), c.url) << c.generation;
  }
  // The count is compared, not the last address, since opening the same address again would leave
  // that unchanged.
  std::size_t opened = app->openedURLs().size();
  app_->call("Maps.execMethod", {"map", {"openSysMap", {"116.4,39.9", "x", from}}});
  EXPECT_EQ(app->openedURLs().size(), opened);
}
