/*
 * Drives the proximity plugin through page calls while the test injects near and far states into
 * the device, then compares the results each callback received. A one-shot reading closes its
 * callback, while a started stream keeps sending changes until it is stopped, replaced or a frame
 * closes. The device is shared by the frames, so the tests also check when monitoring is switched
 * on or off.
 */
#include "plugins/core/NXProximity.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "tests/plugins/core/SensorFixture.h"

namespace {

class NXProximityTest : public SensorFixture {
 protected:
  static Ref<UIDevice> device() { return UIDevice::currentDevice(); }

  // Runs the loop after the change, so what the stream delivers is in the results before the
  // caller looks at them.
  void see(bool near) {
    device()->injectProximityState(near);
    app.runUntilIdle();
  }

  Ref<NXProximity> module(const std::string& frameID = "main") {
    return plugin<NXProximity>("Proximity", frameID);
  }

  static Json reading(long value) {
    return Json{{"status", 1}, {"message", value}, {"keepCallback", false}};
  }
};

TEST_F(NXProximityTest, OneReadingTellsNearFromFarAndSwitchesTheSensorOff) {
  // Near reads as 0 and far as -1; each value gets its own callback, so the results do not mix.
  for (auto [near, value] : {std::pair{true, 0L}, std::pair{false, -1L}}) {
    SCOPED_TRACE(near);
    device()->injectProximityState(near);
    std::string callbackId = near ? "near" : "far";
    app.call("Proximity.getCurrentProximity", Json{callbackId});
    EXPECT_EQ(app.results(callbackId), Json::array({reading(value)}));
    EXPECT_FALSE(device()->isProximityMonitoringEnabled());
  }
}

TEST_F(NXProximityTest, WithoutTheSensorBothCallsAnswerMinusThree) {
  UIDeviceSettings::current().applyJSON(Json{{"sensors", {{"proximity", false}}}});
  const std::string text = objc_new<NXPlugin>()->errorMsgWithCode(-3);
  ASSERT_FALSE(text.empty());
  const Json failure{
      {"status", 2}, {"message", {{"code", -3}, {"message", text}}}, {"keepCallback", false}};

  app.call("Proximity.getCurrentProximity", Json{"now"});
  app.call("Proximity.start", Json{"watch"});
  EXPECT_EQ(app.results("now"), Json::array({failure}));
  EXPECT_EQ(app.results("watch"), Json::array({failure}));
  EXPECT_FALSE(module()->started());
  EXPECT_EQ(module()->callBackID(), "");
  EXPECT_FALSE(device()->isProximityMonitoringEnabled());
  app.call("Proximity.stop", Json::array());
  // The two failures are the whole transcript: a stop with nothing started answers nothing.
  EXPECT_EQ(app.transcript().size(), 2U);
}

TEST_F(NXProximityTest, AStreamFollowsChangesAndASecondStartTakesItOver) {
  app.call("Proximity.start", Json{"watch"});
  EXPECT_TRUE(module()->started());
  see(true);
  see(false);
  EXPECT_EQ(app.results("watch"), Json::array({kept(0), kept(-1)}));

  app.call("Proximity.start", Json{"again"});
  see(true);
  EXPECT_EQ(app.results("watch").size(), 2U);
  EXPECT_EQ(app.results("again"), Json::array({kept(0)}));

  app.call("Proximity.stop", Json::array());
  app.call("Proximity.stop", Json::array());
  EXPECT_FALSE(module()->started());
  EXPECT_FALSE(device()->isProximityMonitoringEnabled());
  see(false);
  // Two changes for "watch" and one for "again" make 3; neither the stops nor the last change adds
  // an entry.
  EXPECT_EQ(app.transcript().size(), 3U);
}

TEST_F(NXProximityTest, ClosingAnyFrameStopsTheStream) {
  app.call("Proximity.start", Json{"watch"});
  app.frame("other");
  // The stream was started from the main frame, yet closing this other frame ends it.
  app.closeFrame("other");
  EXPECT_FALSE(module()->started());
  EXPECT_EQ(module()->callBackID(), "");
  EXPECT_FALSE(device()->isProximityMonitoringEnabled());
  see(true);
  EXPECT_EQ(app.results("watch"), Json::array());
}

TEST_F(NXProximityTest, ReadingsAndStopsElsewhereLeaveARunningStreamListening) {
  app.call("Proximity.start", Json{"watch"});
  app.call("Proximity.start", Json{"watch2"}, "other");
  app.call("Proximity.getCurrentProximity", Json{"now"});
  app.call("Proximity.stop", Json::array(), "other");
  // The finished one-shot reading and the other frame's stop must not switch the sensor off under
  // the main frame's stream.
  EXPECT_TRUE(device()->isProximityMonitoringEnabled());
  see(true);
  EXPECT_EQ(app.results("now"), Json::array({reading(-1)}));
  EXPECT_EQ(app.results("watch"), Json::array({kept(0)}));
  EXPECT_EQ(app.results("watch2", "other"), Json::array());

  app.call("Proximity.stop", Json::array());
  EXPECT_FALSE(device()->isProximityMonitoringEnabled());
}

}  // namespace
