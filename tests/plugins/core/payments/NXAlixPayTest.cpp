/*
 * Drives the "alipay" channel through the Payment feature against a simulated Alipay SDK and
 * checks what reaches the page's callback. Each test builds an application, lists the channels,
 * since requests find a channel only afterwards, and then sends an order. The result comes back
 * either from the SDK's pending order or as a URL opened in the application. The run loop must
 * then go idle before the answers recorded under the callback id are read.
 */
#include "platform/payments/AlipaySDK.h"
#include "tests/plugins/core/payments/PaymentFixture.h"

namespace {

using Json = nlohmann::ordered_json;

class NXAlixPayTest : public PaymentFixture {
 protected:
  // A configured application with the Alipay application installed or not, channels listed.
  void startListed(Json apps = Json::array({"alipay"})) {
    // The plugin's view of the device depends on `apps`, so it is fixed here before the channels
    // are listed.
    start(fullInfo(), std::move(apps));
    channels();
  }
  // Returns everything recorded so far under `callbackId`, not just the newest answer, so a size
  // of 1 proves that the callback was answered exactly once.
  Json pay(const std::string& callbackId, const Json& result) {
    app().call("Payment.request", {"alipay", "order text", callbackId});
    AlipaySDK::defaultService()->answerPendingOrder(result);
    app().runUntilIdle();
    return app().results(callbackId);
  }
};

TEST_F(NXAlixPayTest, AnswersOnceWithWhatTheAlipayApplicationHandsBack) {
  struct Case {
    // `Json` keeps insertion order and compares it as well, so the keys of an expected message
    // must stand in the order the plugin writes them.
    Json result;
    Json message;
    int status;
  };
  const std::string help = " (see https://opendocs.alipay.com/open/204/105301)";
  // Status 1 needs a `resultStatus` of 9000, as text or as a number; anything else gives status 2.
  // The error code is the status as a number, so "6001" becomes 6001, while "busy" or a missing
  // status becomes 0. A memo that is missing or not text turns into "Unknown error" on failure and
  // an empty description on success.
  const Case cases[] = {
      {{{"resultStatus", "9000"}, {"memo", "ok"}, {"result", "signed"}},
       {{"channel", "alipay"},
        {"rawdata", R"({"resultStatus":"9000","memo":"ok","result":"signed"})"},
        {"description", "ok"}},
       1},
      {{{"resultStatus", 9000}},
       {{"channel", "alipay"}, {"rawdata", R"({"resultStatus":9000})"}, {"description", ""}},
       1},
      {{{"resultStatus", "6001"}, {"memo", "用户中途取消"}},
       {{"code", 6001}, {"message", "用户中途取消" + help}},
       2},
      {{{"resultStatus", "busy"}, {"memo", 3}},
       {{"code", 0}, {"message", "Unknown error" + help}},
       2},
      {Json::object(), {{"code", 0}, {"message", "Unknown error" + help}}, 2},
  };
  // Whether the Alipay application is installed must not change the answers. Each round starts
  // afresh, so callback ids can repeat and the SDK's order count begins at zero again.
  for (bool installed : {true, false}) {
    startListed(installed ? Json::array({"alipay"}) : Json::array());
    int n = 0;
    for (const Case& c : cases) {
      const std::string callbackId = "cb" + std::to_string(n++);
      const Json results = pay(callbackId, c.result);
      ASSERT_EQ(results.size(), 1u) << c.result;
      EXPECT_EQ(results[0]["status"], c.status) << c.result;
      EXPECT_EQ(results[0]["message"], c.message) << c.result;
    }
    EXPECT_EQ(AlipaySDK::defaultService()->handedOverOrders().size(), std::size(cases));
  }
}

TEST_F(NXAlixPayTest, WithoutAReturnSchemeAnswersSevenAndSendsNothing) {
  // Each entry breaks the scheme lookup at a different step: no URL types, no scheme list, an
  // empty list, a first scheme that is not text, and a type under another name.
  const Json urlTypes[] = {
      Json::array(),
      {{{"CFBundleURLName", "alixpay"}}},
      {{{"CFBundleURLName", "alixpay"}, {"CFBundleURLSchemes", Json::array()}}},
      {{{"CFBundleURLName", "alixpay"}, {"CFBundleURLSchemes", {5}}}},
      {{{"CFBundleURLName", "other"}, {"CFBundleURLSchemes", {"x"}}}},
  };
  for (const Json& types : urlTypes) {
    start(Json{{"CFBundleURLTypes", types}});
    channels();
    app().call("Payment.request", {"alipay", "order", "cb"});
    EXPECT_EQ(app().results("cb"),
              (Json{{{"status", 2},
                     {"message", {{"code", -7}, {"message", "Payment channel not configured"}}},
                     {"keepCallback", false}}}))
        << types;
  }
  EXPECT_TRUE(AlipaySDK::defaultService()->handedOverOrders().empty());
}

TEST_F(NXAlixPayTest, TheURLTypeNameIgnoresCase) {
  // "AlixPay" has to match the type name "alixpay"; otherwise the request would end with code -7
  // and never reach the SDK.
  start(Json{
      {"CFBundleURLTypes", {{{"CFBundleURLName", "AlixPay"}, {"CFBundleURLSchemes", {"s"}}}}}});
  channels();
  EXPECT_EQ(pay("cb", {{"resultStatus", "9000"}}).at(0)["status"], 1);
}

TEST_F(NXAlixPayTest, AnOrderThatIsNotTextIsDroppedWithoutAnAnswer) {
  startListed();
  // Unlike a missing scheme, a malformed order produces no error answer, so the page's callback
  // stays silent.
  for (const Json& order : {Json(5), Json::object(), Json(nullptr)}) {
    app().call("Payment.request", {"alipay", order, "cb"});
  }
  // Here both the order and the callback id are missing from the arguments.
  app().call("Payment.request", {"alipay"});
  EXPECT_TRUE(app().results("cb").empty());
  EXPECT_TRUE(AlipaySDK::defaultService()->handedOverOrders().empty());
}

TEST_F(NXAlixPayTest, TakesResultURLsOnlyFromItsSchemeAndTheSafepayHost) {
  startListed();
  app().call("Payment.request", {"alipay", "order", "cb"});
  const Json paid = {{"resultStatus", "9000"}};
  for (const std::string& url :
       {AlipaySDK::resultURL("otherapp", paid),
        AlipaySDK::resultURL("demoalipay", paid).replace(13, 7, "payment"),
        std::string("demoalipay://safepay/?not%20json"), std::string("demoalipay:safepay")}) {
    openURL(url);
    app().runUntilIdle();
    EXPECT_TRUE(app().results("cb").empty()) << url;
  }
  // The order is still waiting after the rejected URLs, and the scheme matches although its case
  // differs from the configured "demoalipay".
  openURL(AlipaySDK::resultURL("DemoAlipay", paid));
  app().runUntilIdle();
  EXPECT_EQ(app().results("cb").size(), 1u);
}

TEST_F(NXAlixPayTest, AResultArrivingTwiceAnswersOnce) {
  startListed();
  const Json paid = {{"resultStatus", "9000"}};
  ASSERT_EQ(pay("cb", paid).size(), 1u);
  openURL(AlipaySDK::resultURL("demoalipay", paid));  // a replay, or the SDK's second report
  app().runUntilIdle();
  EXPECT_EQ(app().results("cb").size(), 1u);
}

TEST_F(NXAlixPayTest, AResultURLWithNoOrderWaitingAnswersTheStoredCallback) {
  startListed();
  app().call("Payment.request", {"alipay", "order", "cb"});
  // Only the SDK's state is wiped. The callback is kept on the plugin's side, which is why the URL
  // can still be answered.
  AlipaySDK::resetForTesting();  // the SDK lost its order (the application was restarted)
  openURL(AlipaySDK::resultURL("demoalipay", {{"resultStatus", "4000"}, {"memo", "failed"}}));
  app().runUntilIdle();
  EXPECT_EQ(app().results("cb").at(0)["message"]["code"], 4000);
}

TEST_F(NXAlixPayTest, ANewRequestReplacesTheWaitingCallback) {
  startListed();
  app().call("Payment.request", {"alipay", "first order", "first"});
  // The single SDK answer goes to "second"; "first" gets neither a result nor a cancellation.
  EXPECT_EQ(pay("second", {{"resultStatus", "9000"}}).size(), 1u);
  EXPECT_TRUE(app().results("first").empty());
}

TEST_F(NXAlixPayTest, TheLogShowsTheStatusAndMemoButNoTradeData) {
  startListed(Json::array());
  // Capturing starts after the setup, so the log holds only what the payment itself writes.
  testing::internal::CaptureStderr();
  pay("cb", {{"resultStatus", "9000"}, {"memo", "ok"}, {"result", "sign=SECRET"}});
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(R"(reslut = {"resultStatus":"9000","memo":"ok"})"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
  // "order text" is the order that pay() sends, so this line guards the request side of the log as
  // the one before guards the result side.
  EXPECT_EQ(log.find("order text"), std::string::npos) << log;
}

}  // namespace
