/*
 * Tests the map component apart from any real map controller. A subclass of the component hands it
 * a recording double, which the tests reach through the shared pointer g_controller. Page requests
 * go in through the component manager, the component passes them to the double, and the double
 * notes them or answers with an echo. Answers and events leave through the engine's output hook
 * and are gathered in out_ as JSON lines, so a call can be followed from page to controller and
 * back. g_controller is filled when the map is created, so makeMap must run before it is used.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/WXComponentManager.h"
#include "host/WXSDKEngine.h"
#include "host/WXSDKInstance.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/maps/MAMapView.h"
#include "platform/objc/ClassBuilder.h"
#include "plugins/location/nativemap/ZVMapComponent.h"
#include "tests/harness/TestApp.h"

namespace {
using Json = nlohmann::ordered_json;

// The controller as the component sees it: notes what reaches it and answers with the name of
// the operation and its argument, so a test sees which operation each method reached.
struct ZVMapDouble : ZVMapProtocol {
  Ref<MAMapView> mapView = objc_new<MAMapView>();
  EventHandle handle;
  std::vector<Json> attributes;
  CustomCallouts callouts;
  int markerUpdates = 0;
  // Blocks stay here after their first answer, in call order, so a test can answer the same call a
  // second time.
  std::vector<ResultBlock> blocks;
  PageCallback clusterCallback;

  // Without an argument the echo carries JSON null as arg, which lets a test tell a method that
  // passes nothing on from one that forwards.
  static Json echo(const char* operation, const Json& argument = nullptr) {
    return {{"type", "success"}, {"code", 0}, {"data", {{"op", operation}, {"arg", argument}}}};
  }
  // Answers before storing: once moved into the list, block could no longer be called here.
  void keep(const char* operation, const Json& argument, ResultBlock block) {
    block(echo(operation, argument));
    blocks.push_back(std::move(block));
  }

  Ref<MAMapView> creatMapview() override { return mapView; }
  void setMapAttribute(const Json& changed) override { attributes.push_back(changed); }
  Json getCenterLocation() override { return echo("getCenterLocation"); }
  Json getUserLocation() override { return echo("getUserLocation"); }
  Json getRegion() override { return echo("getRegion"); }
  Json getScale() override { return echo("getScale"); }
  Json getSkew() override { return echo("getSkew"); }
  Json getRotate() override { return echo("getRotate"); }
  Json setIncludePoints(const Json& o) override { return echo("setIncludePoints", o); }
  Json moveToLocation(const Json& o) override { return echo("moveToLocation", o); }
  void translateMarker_block(const Json& o, ResultBlock b) override {
    keep("translateMarker", o, std::move(b));
  }
  void addGroundOverlay_block(const Json& o, ResultBlock b) override {
    keep("addGroundOverlay", o, std::move(b));
  }
  void updateGroundOverlay_block(const Json& o, ResultBlock b) override {
    keep("updateGroundOverlay", o, std::move(b));
  }
  Json removeGroundOverlay(const Json& o) override { return echo("removeGroundOverlay", o); }
  Json addMarkers(const Json& o) override { return echo("addMarkers", o); }
  Json removeMarkers(const Json& o) override { return echo("removeMarkers", o); }
  void moveAlong_block(const Json& o, ResultBlock b) override {
    keep("moveAlong", o, std::move(b));
  }
  Json configMarkerCluster(const Json& o) override { return echo("configMarkerCluster", o); }
  void on_block(const Json& event, PageCallback callback) override {
    callback(echo("on", event), true);
    clusterCallback = std::move(callback);
  }
  void setLocMarkerIcon_block(const Json& path, ResultBlock b) override {
    keep("setLocMarkerIcon", path, std::move(b));
  }
  void updateMarkers() override { ++markerUpdates; }
  Ref<WXSDKInstance> weexInstance() const override { return instance.lock(); }
  void setWeexInstance(const Ref<WXSDKInstance>& page) override { instance = page; }
  void setEventHandle(EventHandle h) override { handle = std::move(h); }
  bool rotateCausedByUpdate() const override { return false; }
  void setRotateCausedByUpdate(bool) override {}
  bool skewCausedByUpdate() const override { return false; }
  void setSkewCausedByUpdate(bool) override {}
  CustomCallouts customCallout() const override { return callouts; }
  void setCustomCallout(CustomCallouts table) override { callouts = std::move(table); }

  // Held weakly so that the double, which g_controller keeps until TearDown ends, does not prolong
  // the page's life; weexInstance() returns null once the page is gone.
  WeakRef<WXSDKInstance> instance;
};

std::shared_ptr<ZVMapDouble> g_controller;
}  // namespace

// The map component over the double.
class ZVTestMapComponent : public ZVMapComponent {
  OBJC_CLASS(ZVTestMapComponent, ZVMapComponent);

 protected:
  std::shared_ptr<ZVMapProtocol> makeController() override {
    g_controller = std::make_shared<ZVMapDouble>();
    return g_controller;
  }
};

OBJC_IMPLEMENT(ZVTestMapComponent) {}

namespace {

class ZVMapComponentTest : public testing::Test {
 protected:
  // The engine is shared by the tests in the process, so it is emptied first. The map type must be
  // registered before a component is created, and the output hook is in place before the page
  // exists so that nothing it sends is lost.
  void SetUp() override {
    WXSDKEngine::reset();
    WXSDKEngine::registerComponent("map", "ZVTestMapComponent");
    WXSDKEngine::setOutput([this](const Json& line) { out_.push_back(line); });
    page_ = WXSDKInstance::make(app_.frame("np"));
    app_.frame("np")->setWeexInstance(page_);
  }
  void TearDown() override {
    // The hook captures this, so it is taken out before the fixture is destroyed.
    WXSDKEngine::setOutput(nullptr);
    WXSDKEngine::reset();
    app_.closeFrame("np");
    g_controller = nullptr;
  }
  WXComponentManager& components() { return page_->componentManager(); }
  // Type and ref are overwritten with fixed values, so the map is known as m in each test. The
  // result is null when creation fails or yields another class.
  Ref<ZVMapComponent> makeMap(Json element) {
    element["type"] = "map";
    element["ref"] = "m";
    EXPECT_EQ(components().createComponent(element), "");
    return std::dynamic_pointer_cast<ZVMapComponent>(components().componentForRef("m"));
  }
  // Returns the events since the last call as [name, params] pairs and empties out_, which also
  // drops method answers gathered so far.
  std::vector<Json> events() {
    std::vector<Json> found;
    for (const Json& line : out_)
      if (line.contains("event")) found.push_back({line["event"], line["params"]});
    out_.clear();
    return found;
  }
  // The handler may be empty, as it is after the map is removed; raising is then a no-op.
  void raise(const std::string& name, std::optional<Json> params) {
    if (g_controller->handle) g_controller->handle(name, params);
  }

  TestApp app_;
  Ref<WXSDKInstance> page_;
  std::vector<Json> out_;
};

TEST_F(ZVMapComponentTest, ControllerEventsReachThePageOnlyWhileItListens) {
  auto map = makeMap({{"events", {"tap"}}});
  ASSERT_NE(map, nullptr);
  const Json at{{"latitude", 39.9}, {"longitude", 116.4}};
  raise("tap", at);
  raise("markertap", Json{{"markerId", 1}});
  EXPECT_EQ(events(), (std::vector<Json>{{"tap", {{"detail", at}}}}));

  // Each update reports success as an empty string, even for markerTap, a name the map does not
  // accept; raising that event later therefore sends nothing to the page.
  EXPECT_EQ(components().updateComponent("m", {{"addEvent", "updated"}}), "");
  EXPECT_EQ(components().updateComponent("m", {{"addEvent", "markerTap"}}), "");
  EXPECT_EQ(components().updateComponent("m", {{"removeEvent", "tap"}}), "");
  raise("updated", std::nullopt);
  raise("markerTap", Json{{"markerId", 1}});
  raise("tap", at);
  EXPECT_EQ(events(), (std::vector<Json>{{"updated", {{"detail", Json::object()}}}}));
  EXPECT_FALSE(map->isBound("markerTap")) << "only the map's ten event names";

  EXPECT_EQ(components().removeComponent("m"), "");
  EXPECT_EQ(g_controller->handle, nullptr) << "removal takes the handler away";
}

TEST_F(ZVMapComponentTest, AttributesGoToTheControllerAndTheMapFillsTheDefaultSize) {
  auto map = makeMap({{"attrs", {{"latitude", 39.9}, {"longitude", 116.4}}}});
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(g_controller->attributes.size(), 1U);
  EXPECT_EQ(g_controller->attributes[0], (Json{{"latitude", 39.9}, {"longitude", 116.4}}));
  EXPECT_EQ(g_controller->weexInstance(), page_);
  // The host takes a component's default size one pixel to the point.
  EXPECT_DOUBLE_EQ(map->view()->frame().size.width, 300);
  EXPECT_DOUBLE_EQ(map->view()->frame().size.height, 150);
  // Attributes and style travel in one update but part ways: scale goes to the controller, while
  // the height of 400 page pixels is scaled to points and given to the map view.
  EXPECT_EQ(
      components().updateComponent("m", {{"attrs", {{"scale", 12}}}, {"style", {{"height", 400}}}}),
      "");
  EXPECT_EQ(g_controller->attributes.back(), (Json{{"scale", 12}})) << "only what changed";
  EXPECT_DOUBLE_EQ(g_controller->mapView->frame().size.height, 400 * page_->pixelScaleFactor());
  ASSERT_EQ(map->view()->subviews().size(), 1U);
  EXPECT_EQ(map->view()->subviews()[0], g_controller->mapView);
}

// Each page method reaches its operation with the page's first argument; commands whose end
// comes later keep the page's callback alive.
TEST_F(ZVMapComponentTest, PageMethodsReachTheirOperationsAndKeepAliveWhereAnswersFollow) {
  makeMap(Json::object());
  const Json arg{{"markerId", 3}};
  struct Case {
    const char* method;
    const char* operation;
    // forwardsArgument is false for the getters, where the page's argument is dropped and arg
    // comes back null. keepAlive is the flag expected on the first answer.
    bool forwardsArgument, keepAlive;
  } cases[] = {
      {"getCenterLocation", "getCenterLocation", false, false},
      {"getUserLocation", "getUserLocation", false, false},
      {"getRegion", "getRegion", false, false},
      {"getScale", "getScale", false, false},
      {"getSkew", "getSkew", false, false},
      {"getRotate", "getRotate", false, false},
      {"includePoints", "setIncludePoints", true, false},
      {"moveToLocation", "moveToLocation", true, false},
      {"translateMarker", "translateMarker", true, true},
      {"addGroundOverlay", "addGroundOverlay", true, false},
      {"updateGroundOverlay", "updateGroundOverlay", true, false},
      {"removeGroundOverlay", "removeGroundOverlay", true, false},
      {"addMarkers", "addMarkers", true, false},
      {"removeMarkers", "removeMarkers", true, false},
      {"moveAlong", "moveAlong", true, true},
      {"initMarkerCluster", "configMarkerCluster", true, false},
      {"on", "on", true, true},
      {"setLocMarkerIcon", "setLocMarkerIcon", true, false},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that out_[0] is this method's answer; the assertion on the size
    // stops the test before an empty list is indexed.
    out_.clear();
    ASSERT_EQ(components().callComponentMethod("m", c.method, Json::array({arg})), "") << c.method;
    ASSERT_EQ(out_.size(), 1U) << c.method;
    EXPECT_EQ(out_[0]["method"], c.method);
    EXPECT_EQ(out_[0]["result"]["data"]["op"], c.operation) << c.method;
    EXPECT_EQ(out_[0]["result"]["data"]["arg"], c.forwardsArgument ? arg : Json()) << c.method;
    // Taking a block does not by itself keep the callback alive: addGroundOverlay has one and is
    // expected to be released after its answer.
    EXPECT_EQ(out_[0]["keepAlive"], c.keepAlive) << c.method;
  }
  // translateMarker's second answer, when the move ends, reaches the same call, kept alive.
  out_.clear();
  // translateMarker is the first method in the table to hand over a block, so its block is at the
  // front; moving another such method above it would change which call is answered.
  g_controller->blocks.front()(Json{{"type", "animationEnd"}});
  ASSERT_EQ(out_.size(), 1U);
  EXPECT_EQ(out_[0]["method"], "translateMarker");
  EXPECT_EQ(out_[0]["result"], (Json{{"type", "animationEnd"}}));
  EXPECT_EQ(out_[0]["keepAlive"], true);
}

TEST_F(ZVMapComponentTest, TheCalloutSlotCollectsCalloutsByMarkerIdAndOtherChildrenShowOnTop) {
  auto map = makeMap(Json::object());
  ASSERT_EQ(components().createComponent({{"type", "cover-view"},
                                          {"ref", "slot"},
                                          {"parent", "m"},
                                          {"attrs", {{"slot", "callout"}}}}),
            "");
  EXPECT_EQ(map->view()->subviews().size(), 1U) << "the slot shows no view of its own";
  // Keys in the callout table are strings: the number 1 becomes "1", and "two" is kept as it is.
  ASSERT_EQ(components().createComponent(
                {{"type", "div"}, {"ref", "c1"}, {"parent", "slot"}, {"attrs", {{"markerId", 1}}}}),
            "");
  ASSERT_EQ(
      components().createComponent(
          {{"type", "div"}, {"ref", "c2"}, {"parent", "slot"}, {"attrs", {{"markerId", "two"}}}}),
      "");
  // Without a markerId a child gets no entry in the table, but the count of updates below still
  // includes it.
  ASSERT_EQ(components().createComponent({{"type", "div"}, {"ref", "plain"}, {"parent", "slot"}}),
            "");
  ASSERT_EQ(g_controller->callouts.size(), 2U);
  EXPECT_EQ(g_controller->callouts.at("1"), components().componentForRef("c1"));
  EXPECT_EQ(g_controller->callouts.at("two"), components().componentForRef("c2"));
  EXPECT_EQ(g_controller->markerUpdates, 3) << "each change re-creates the marker views";

  NSNotificationCenter::defaultCenter().postNotificationName("ZVMapCustomCalloutUpdate",
                                                             objc_new<NSObject>());
  EXPECT_EQ(g_controller->markerUpdates, 3) << "an object that is no array changes nothing";

  ASSERT_EQ(
      components().createComponent(
          {{"type", "cover-view"}, {"ref", "other"}, {"parent", "m"}, {"attrs", {{"slot", "x"}}}}),
      "");
  // Index 0 would put this child under the map view, where it would be hidden.
  ASSERT_EQ(components().createComponent(
                {{"type", "div"}, {"ref", "front"}, {"parent", "m"}, {"index", 0}}),
            "");
  const auto& shown = map->view()->subviews();
  // The map view, the child whose slot is x, and front. A slot name other than callout is shown as
  // an ordinary child.
  ASSERT_EQ(shown.size(), 3U);
  EXPECT_EQ(shown.back(), components().componentForRef("front")->view())
      << "a child inserted below the map is brought to the front";
  EXPECT_EQ(g_controller->callouts.size(), 2U);
}

}  // namespace
