// A native map controller on a map view in a window, under the harness's virtual clock, with
// every event it raises written down.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/WXSDKInstance.h"
#include "host/ZVOrvoCallbackUtility.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapServices.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/location/NXLocationInfo.h"
#include "plugins/location/nativemap/ZVMap.h"
#include "tests/harness/TestApp.h"

// SetUp builds page, controller, view and window on freshly reset process-wide state, and the
// handler it installs appends to events_, which events() filters by name. touch() and addMarkers()
// drive the map and then run the app until idle, so a test can read events() or shown() right
// after them. TearDown lets go of the map before its page frame is closed.
class ZVMapFixture : public testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override {
    AMapPrivacyConsent::resetForTesting();
    AMapServices::resetForTesting();
    NXLocationInfo::overrideForTesting(Json::object());
    page_ = WXSDKInstance::make(app_.frame("np"));
    map_ = objc_new<ZVMap>();
    view_ = map_->creatMapview();
    view_->setFrame(CGRectMake(0, 0, 400, 300));
    window_ = objc_new<UIWindow>();
    window_->setFrame(CGRectMake(0, 0, 400, 300));
    window_->addSubview(view_);
    window_->makeKeyAndVisible();
    map_->setWeexInstance(page_);
    // The handler captures this, so the map must not raise events once the fixture is gone. An
    // event without params is stored with null.
    map_->setEventHandle([this](const std::string& name, const std::optional<Json>& params) {
      events_.push_back(Json{{"event", name}, {"params", params.value_or(Json())}});
    });
    app_.runUntilIdle();
  }
  void TearDown() override {
    UITouchSimulator::resetForTesting();
    window_->removeFromSuperview();
    map_ = nullptr;
    app_.closeFrame("np");
    NXLocationInfo::overrideForTesting(std::nullopt);
  }
  // The events of one name, their params in order.
  std::vector<Json> events(const std::string& name) const {
    std::vector<Json> found;
    for (const Json& event : events_) {
      if (event["event"] == name) found.push_back(event["params"]);
    }
    return found;
  }
  // ASSERT_EQ leaves only this function: after a malformed line nothing is performed, but the
  // calling test runs on.
  void touch(const std::string& line) {
    auto json = Json::parse(line);
    ASSERT_EQ(UIUserSimulator::check(json), "") << line;
    UIUserSimulator::perform(json);
    app_.runUntilIdle();
  }
  Json addMarkers(const Json& options) {
    Json result = map_->addMarkers(options);
    app_.runUntilIdle();
    return result;
  }
  std::vector<Ref<ZVAMapMarker>> shown() const {
    std::vector<Ref<ZVAMapMarker>> markers;
    // Annotations of other kinds are skipped, so an index here need not match one in the view's
    // list.
    for (const auto& annotation : view_->annotations()) {
      if (auto marker = std::dynamic_pointer_cast<ZVAMapMarker>(annotation))
        markers.push_back(marker);
    }
    return markers;
  }
  static bool succeeded(const Json& result) { return result["code"] == 0; }
  // Gives 0 when the key is absent too, so 0 does not prove that a code was set.
  static long code(const Json& result) { return result.value("code", 0L); }

  TestApp app_;
  Ref<WXSDKInstance> page_;
  Ref<ZVMap> map_;
  Ref<MAMapView> view_;
  Ref<UIWindow> window_;
  std::vector<Json> events_;
};
