/*
 * Drives the accelerometer plugin through the app harness and checks what reaches JavaScript. A
 * start call makes the plugin the delegate of the shared UIAccelerometer; injected samples then
 * pass through that delegate and come out as kept callbacks in the frame's results. The sensor is
 * one object for the process, so its delegate and update interval show whether a stream is
 * running. Samples have to be injected after start, and the app has to run until idle before
 * results are read.
 */
#include "plugins/core/NXAccelerometer.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIMessage.h"
#include "tests/plugins/core/SensorFixture.h"

namespace {

class NXAccelerometerTest : public SensorFixture {
 protected:
  static Ref<UIAccelerometer> sensor() { return UIAccelerometer::sharedAccelerometer(); }

  // Returns whether a delegate took the sample, so false means no stream is running. The queue is
  // drained first, so results can be read straight away.
  bool sample(double x, double y, double z) {
    bool delivered = sensor()->injectSample(x, y, z);
    app.runUntilIdle();
    return delivered;
  }
};

TEST_F(NXAccelerometerTest, SamplesArriveInMetresPerSecondSquaredReversedWithTheWallTime) {
  app.call("Accelerometer.start", Json{"acc"});
  EXPECT_DOUBLE_EQ(sensor()->updateInterval(), 0.04);
  ASSERT_TRUE(sample(0.5, -0.25, 1));
  app.advance(0.04);
  ASSERT_TRUE(sample(0, 2, -1));

  Json results = app.results("acc");
  ASSERT_EQ(results.size(), 2U);
  // Each axis is multiplied by -9.81: 0.5 becomes -4.905 and -0.25 becomes 2.4525.
  EXPECT_EQ(
      results[0],
      kept(Json{{"x", -4.905}, {"y", 2.4525}, {"z", -9.81}, {"timestamp", 1'700'000'000'000.0}}));
  const Json& second = results[1]["message"];
  EXPECT_EQ(second["y"], -19.62);
  EXPECT_EQ(second["z"], 9.81);
  // Milliseconds since 1970, fractional: 40 ms later on the virtual wall clock.
  EXPECT_NEAR(second["timestamp"].get<double>(), 1'700'000'000'040.0, 1e-3);
  EXPECT_TRUE(results[1]["keepCallback"].get<bool>());
}

TEST_F(NXAccelerometerTest, StartWithoutArgumentsDoesNothing) {
  app.call("Accelerometer.start", Json::array());
  EXPECT_EQ(sensor()->delegate(), nullptr);
  // An interval of 0.01 shows that start left the sensor untouched; a successful start sets 0.04.
  EXPECT_DOUBLE_EQ(sensor()->updateInterval(), 0.01);
  EXPECT_FALSE(sample(1, 1, 1));
  EXPECT_EQ(app.transcript(), Json::array());
}

TEST_F(NXAccelerometerTest, ASecondStartRedirectsTheStreamAndOneStopEndsIt) {
  app.call("Accelerometer.start", Json{"first"});
  app.call("Accelerometer.start", Json{"second"});
  ASSERT_TRUE(sample(1, 0, 0));
  EXPECT_EQ(app.results("first"), Json::array());
  EXPECT_EQ(app.results("second").size(), 1U);

  // Stop clears the sensor's delegate, so this reference is taken beforehand to deliver the late
  // sample directly.
  Ref<NSObject> delegate = sensor()->delegate();
  app.call("Accelerometer.stop", Json::array());
  EXPECT_EQ(sensor()->delegate(), nullptr);
  EXPECT_FALSE(sample(1, 0, 0));
  // A sample the system had already under way is dropped too.
  auto late = UIAcceleration::make(1, 0, 0, 0);
  EXPECT_TRUE(
      UIMessage::send(delegate.get(), "accelerometer:didAccelerate:", {sensor().get(), late.get()})
          .sent);
  app.runUntilIdle();
  EXPECT_EQ(app.results("second").size(), 1U);

  app.call("Accelerometer.stop", Json::array());
  EXPECT_EQ(app.transcript().size(), 1U);
  app.call("Accelerometer.start", Json{"third"});
  ASSERT_TRUE(sample(0, 1, 0));
  EXPECT_EQ(app.results("third").size(), 1U);
}

TEST_F(NXAccelerometerTest, StopWithoutStartIsHarmlessAndLeavesAnotherFramesStream) {
  app.call("Accelerometer.stop", Json::array(), "other");
  app.call("Accelerometer.start", Json{"acc"});
  app.call("Accelerometer.stop", Json::array(), "other");
  ASSERT_TRUE(sample(0, 0, 1));
  EXPECT_EQ(app.results("acc").size(), 1U);
  EXPECT_EQ(app.transcript("other"), Json::array());
}

TEST_F(NXAccelerometerTest, ResetAndClosingTheFrameStopTheStream) {
  app.call("Accelerometer.start", Json{"acc"});
  auto module = plugin<NXAccelerometer>("Accelerometer");
  ASSERT_NE(module, nullptr);
  module->onReset();
  EXPECT_FALSE(module->isRunning());
  EXPECT_FALSE(sample(1, 1, 1));

  app.call("Accelerometer.start", Json{"acc"});
  // The test's own reference is dropped first, so it cannot keep the plugin alive while the frame
  // closes.
  module.reset();
  app.closeFrame("main");
  EXPECT_FALSE(sample(1, 1, 1));
}

}  // namespace
