/*
 * Gives sensor tests an app whose accelerometer and proximity features map to their modules, and
 * resets the shared UIApplication around each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRCoreAppFrame.h"
#include "platform/uikit/UIApplication.h"
#include "tests/harness/TestApp.h"

// Both sensor modules behind their page features, on a device with both sensors.
class SensorFixture : public testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  // Members are built before this body runs, so app already exists at this reset; the destructor's
  // reset also runs before app is destroyed.
  SensorFixture() { UIApplication::resetForTesting(); }
  ~SensorFixture() override { UIApplication::resetForTesting(); }

  template <class Plugin>
  Ref<Plugin> plugin(const std::string& feature, const std::string& frameID = "main") {
    return std::dynamic_pointer_cast<Plugin>(app.frame(frameID)->pluginForFeature(feature));
  }

  static Json kept(Json message) {
    return Json{{"status", 1}, {"message", std::move(message)}, {"keepCallback", true}};
  }

  TestApp app{Json{{"Accelerometer", "NXAccelerometer"}, {"Proximity", "NXProximity"}}};
};
