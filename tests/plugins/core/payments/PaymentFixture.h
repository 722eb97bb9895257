// An application whose "Payment" feature lists both channels, with an Info.plist written into
// its package, the device's installed applications, and an application delegate that hands
// open URLs to the host as the shell does (system event 5).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/MVRAppContext.h"
#include "host/ZVPelvarHandleMediator.h"
#include "platform/foundation/PropertyList.h"
#include "platform/payments/AlipaySDK.h"
#include "platform/payments/WXApi.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "tests/harness/TestApp.h"

class PaymentFixture : public testing::Test {
 protected:
  using Json = nlohmann::ordered_json;

  static Json paymentFeature(Json extends = Json{{"alipay", "NXAlixPay"}, {"wxpay", "NXWXPay"}}) {
    return Json{{"Payment", {{"class", "NXPlatbyManager"}, {"extends", std::move(extends)}}}};
  }

  // Both channels configured: the "alixpay" return scheme, WeChat's appid and link.
  static Json fullInfo() {
    return Json{{"CFBundleURLTypes",
                 {{{"CFBundleURLName", "alixpay"}, {"CFBundleURLSchemes", {"demoalipay"}}},
                  {{"CFBundleURLName", "weixin"}, {"CFBundleURLSchemes", {"wxfromtype"}}}}},
                {"weixin", {{"appid", "wx1234"}, {"UniversalLinks", "https://pay.example.org/"}}}};
  }

  void SetUp() override { reset(); }
  void TearDown() override {
    app_.reset();
    reset();
  }

  // Makes the application: `apps` are the device's installed schemes.
  void start(const Json& info, Json apps = Json::array({"alipay", "weixin"}),
             Json features = paymentFeature(), Json settings = Json::object());

  // Lists the channels (the first getChannels: of the frame's manager).
  Json channels(const std::string& frame = "main");
  // Opens a URL in the application as the system does.
  static void openURL(const std::string& url);

  TestApp& app() { return *app_; }

 private:
  static void reset() {
    UIApplication::resetForTesting();
    AlipaySDK::resetForTesting();
    WXApi::resetForTesting();
    ZVPelvarHandleMediator::resetForTesting();
  }

  std::unique_ptr<TestApp> app_;
};
