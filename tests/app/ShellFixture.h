#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "host/H5QUIToast.h"
#include "host/MVRCore.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationMain.h"
#include "platform/uikit/UIDeviceSettings.h"

// Launches the shell the way the system does, under the virtual clock, with an engine whose
// preparer and starter only record: nothing reads the process arguments.
class ShellFixture : public testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  void SetUp() override { resetWorld(); }
  void TearDown() override {
    NSRunLoop::main().runUntilIdle();
    resetWorld();
    MVRCore::setPreparer(nullptr);
    MVRCore::setStarter(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(sandbox_, ignored);
  }

  // Fresh loop, device, application, engine and toasts, as between two runs of the process.
  void resetWorld() {
    for (const Ref<NSObject>& token : observers_) {
      NSNotificationCenter::defaultCenter().removeObserver(token);
    }
    observers_.clear();
    MVRCore::destoryEngine();
    NSRunLoop::main().resetForTesting();
    NSRunLoop::main().bindToCurrentThread();
    RunLoopClock::useVirtual(1'700'000'000.0);
    UIApplication::resetForTesting();
    H5QUIToast::resetForTesting();
    log.clear();
    MVRCore::setPreparer([this](MVRCore& core) { return prepare(core); });
    MVRCore::setStarter([this](MVRCore&) { log.push_back("start"); });
  }

  // `settings`: the engine's settings; `device`: the device's facts.
  Ref<AppDelegate> launch(const Json& settings = Json::object(),
                          const Json& device = Json::object()) {
    settings_ = settings;
    UIDeviceSettings::current().applyJSON(device);
    UIApplicationStartResult started = UIApplicationStart("", "AppDelegate");
    EXPECT_EQ(started.code, UIApplicationStartResult::ok) << started.message;
    launched = started.launched;
    return std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
  }

  // Resets everything, then launches.
  Ref<AppDelegate> relaunch(const Json& settings = Json::object(),
                            const Json& device = Json::object()) {
    resetWorld();
    return launch(settings, device);
  }

  static Ref<UIApplication> application() { return UIApplication::sharedApplication(); }

  // The objects of the engine's system events with this code, in order.
  static std::vector<Ref<NSObject>> eventObjects(long code) {
    std::vector<Ref<NSObject>> objects;
    for (const auto& [each, object] : MVRCore::Instance()->sysEvents()) {
      if (each == code) objects.push_back(object);
    }
    return objects;
  }

  // The numbers carried by the events with this code.
  static std::vector<long> eventNumbers(long code) {
    std::vector<long> numbers;
    for (const Ref<NSObject>& object : eventObjects(code)) {
      auto number = std::dynamic_pointer_cast<NSNumber>(object);
      numbers.push_back(number != nullptr ? number->longValue() : -1000);
    }
    return numbers;
  }

  static std::vector<long> eventCodes() {
    std::vector<long> codes;
    for (const auto& each : MVRCore::Instance()->sysEvents()) codes.push_back(each.first);
    return codes;
  }

  void observe(const std::string& name, NSNotificationCenter::Handler handler) {
    observers_.push_back(
        NSNotificationCenter::defaultCenter().addObserverForName(name, nullptr, handler));
  }

  std::vector<std::string> log;
  bool prepareAnswer = true;
  std::string appID = "ShellTest";
  bool launched = false;
  // Runs inside the engine's preparer, after the settings and the application are set.
  std::function<void(MVRCore&)> onPrepare;

 private:
  bool prepare(MVRCore& core) {
    log.push_back("prepare");
    core.setSettings(MVRCoreSettings::make(settings_));
    sandbox_ =
        std::filesystem::temp_directory_path() / ("orvo-shell-" + std::to_string(::getpid()));
    core.setCurrentApp(MVRAppContext::make(MVRAppInfo::make(appID, "", sandbox_.string()),
                                           Json::object(), settings_));
    if (onPrepare) onPrepare(core);
    return prepareAnswer;
  }

  Json settings_ = Json::object();
  std::filesystem::path sandbox_;
  std::vector<Ref<NSObject>> observers_;
};
