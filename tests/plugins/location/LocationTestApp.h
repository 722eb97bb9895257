/*
 * Gives location tests a page application on a simulated device. The device's state sits in
 * process-wide objects outside the application, so it is reset both before the application is made
 * and after it is gone. A test grants permission, injects fixes and issues calls, then reads the
 * answers by callback id.
 */
#pragma once

#include <gtest/gtest.h>

#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/location/CLDevicePosition.h"
#include "platform/location/CLLocationManager.h"
#include "platform/location/CLWorldStore.h"
#include "platform/maps/AMapPrivacyConsent.h"
#include "platform/maps/AMapServices.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "plugins/location/NXLocationInfo.h"
#include "tests/harness/TestApp.h"

// A page application with the Geolocation feature, on a device whose location state starts
// at its defaults, the user's prompt answer "allow".
class LocationTest : public testing::Test {
 protected:
  using Json = nlohmann::ordered_json;
  using Status = DevicePermissions::Status;

  void SetUp() override {
    reset();
    // Built here and not in a constructor, where the virtual settings() would not yet reach a
    // derived fixture's override.
    app_ = std::make_unique<TestApp>(Json{{"Geolocation", "NXGeolocation"}}, settings());
  }
  void TearDown() override {
    // The application goes first, so it is no longer alive when the state beneath it is cleared.
    app_.reset();
    reset();
  }
  virtual Json settings() const { return Json::object(); }
  static void reset() {
    DevicePermissions::resetForTesting();
    CLLocationManager::resetForTesting();
    CLDevicePosition::resetForTesting();
    CLWorldStore::resetForTesting();
    DeviceNetwork::resetForTesting();
    AMapPrivacyConsent::resetForTesting();
    AMapServices::resetForTesting();
    UIApplication::resetForTesting();
    UIDeviceSettings::resetForTesting();
    NXLocationInfo::overrideForTesting(std::nullopt);
    NSUserDefaults::standardUserDefaults().setStoragePath("");
  }
  static void allow() { DevicePermissions::current().setStatus("location", Status::authorized); }
  // Runs the loop after injecting, so the answers of running watches are in place on return.
  void fix(double lat, double lon) {
    CLDevicePosition::current().injectLocation({{"lat", lat}, {"lon", lon}, {"accuracy", 5}});
    app_->runUntilIdle();
  }
  // A page call whose answers are left for the loop's next run.
  void send(const std::string& action, Json arguments) {
    MVRPluginDispatcher::exec(app_->frame(), "Geolocation", action, std::move(arguments));
  }
  // Unlike send, the answers can be read as soon as this returns.
  void call(const std::string& action, Json arguments) {
    app_->call("Geolocation." + action, std::move(arguments));
  }
  Json results(const std::string& callbackId) { return app_->results(callbackId); }
  // The message of the only answer to the callback id.
  Json only(const std::string& callbackId) {
    Json list = results(callbackId);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. An empty list is
    // reported and yields null, so the caller can continue.
    EXPECT_EQ(list.size(), 1u) << callbackId << " " << list.dump();
    return list.empty() ? Json() : list[0]["message"];
  }

  std::unique_ptr<TestApp> app_;
};
