/*
 * Covers the "wxpay" channel from its configuration to WeChat's response, using a simulated WXApi.
 * A request is checked, turned into a PayReq and handed over; its callback is stored once WeChat
 * accepts it and is answered when a response comes back by URL scheme or universal link. The tests
 * look at both ends: the requests WXApi received and the answers recorded per callback id. Mini
 * program responses take another path and end up with the host's mediator.
 */
#include "host/MVRCore.h"
#include "host/MVRPluginDispatcher.h"
#include "host/ZVPelvarHandleMediator.h"
#include "platform/objc/NSString.h"
#include "platform/payments/PayReq.h"
#include "platform/payments/WXApi.h"
#include "platform/payments/WXLaunchMiniProgramReq.h"
#include "plugins/core/payments/NXWXPay.h"
#include "tests/plugins/core/payments/PaymentFixture.h"

namespace {

using Json = nlohmann::ordered_json;

// Builds a complete order and applies `changes` to it. A null value removes the field, so
// order({{"appid", nullptr}}) has no appid at all, while any other value replaces or adds one.
Json order(Json changes = Json::object()) {
  Json fields = {{"appid", "wx1234"},  {"partnerid", "p1"},
                 {"prepayid", "pre1"}, {"package", "Sign=WXPay"},
                 {"noncestr", "n1"},   {"timestamp", 1700000000},
                 {"sign", "SIG"}};
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null()) {
      fields.erase(key);
    } else {
      fields[key] = value;
    }
  }
  return fields;
}

class NXWXPayTest : public PaymentFixture {
 protected:
  void startListed(Json info = fullInfo(), Json apps = Json::array({"weixin"})) {
    start(info, std::move(apps));
    channels();
  }
  // An empty result means that nothing has been answered yet: the order is either waiting for
  // WeChat or was dropped. Only WXApi::handedOverRequests() tells the two apart.
  Json request(const std::string& callbackId, const Json& payment) {
    app().call("Payment.request", {"wxpay", payment, callbackId});
    return app().results(callbackId);
  }
  Json answer(const std::string& callbackId, const Json& result) {
    WXApi::answerPendingRequest(result);
    app().runUntilIdle();
    return app().results(callbackId);
  }
};

TEST_F(NXWXPayTest, ConfigurationComesFromTheWeixinKeyThenTheURLTypeThenTheHost) {
  struct Case {
    Json info;
    std::string appid;
    bool ready;
  };
  // The full configuration also has a URL type with the scheme "wxfromtype", yet the "weixin" key
  // wins with "wx1234". In the second case the appid 5 is not text, so the scheme "wxt" is taken
  // from the URL type, whose name matches without regard to case.
  const Case cases[] = {
      {fullInfo(), "wx1234", true},
      {{{"CFBundleURLTypes", {{{"CFBundleURLName", "WEIXIN"}, {"CFBundleURLSchemes", {"wxt"}}}}},
        {"weixin", {{"appid", 5}}}},
       "wxt",
       true},
      {{{"weixin", "wx1234"}}, "", true},  // unconfigured: stays ready, unregistered
  };
  for (const Case& c : cases) {
    startListed(c.info);
    auto handler =
        std::dynamic_pointer_cast<NXWXPay>(ZVPelvarHandleMediator::sharedMediator()->wxHandler());
    // No registered handler counts as an empty appid, which is what the unconfigured case expects.
    EXPECT_EQ(handler != nullptr ? handler->urlScheme() : "", c.appid) << c.info;
    // Index 1 is WeChat, because the fixture's table lists Alipay first.
    EXPECT_EQ(channels()[1]["serviceReady"], c.ready) << c.info;
  }
  startListed(fullInfo(), Json::array());
  EXPECT_EQ(channels()[1]["serviceReady"], false);
}

TEST_F(NXWXPayTest, ChecksTheOrderInItsOrder) {
  struct Case {
    Json info;
    Json apps;
    Json payment;
    long code;
  };
  const Json noAppid = {{"weixin", {{"UniversalLinks", "https://pay.example.org/"}}}};
  // Each case also fails, or would pass, a later check, which pins the sequence: configuration
  // (-7), then a differing appid (9), then the missing WeChat application (-8). The second case
  // has both of the last two problems and answers 9. An order without an appid skips the
  // comparison and gets as far as -8.
  const Case cases[] = {
      {noAppid, {"weixin"}, order(), -7},
      {fullInfo(), Json::array(), order({{"appid", "wxOTHER"}}), 9},
      {fullInfo(), Json::array(), order(), -8},
      {fullInfo(), Json::array(), order({{"appid", nullptr}}), -8},
  };
  for (const Case& c : cases) {
    startListed(c.info, c.apps);
    const Json results = request("cb", c.payment);
    ASSERT_EQ(results.size(), 1u) << c.payment;
    EXPECT_EQ(results[0]["message"]["code"], c.code) << c.payment;
  }
  // The application of the last case is still running, so its answer can be read again for the
  // text.
  EXPECT_EQ(app().results("cb")[0]["message"]["message"], "Payment application not installed");
  startListed(fullInfo(), Json::array());
  EXPECT_EQ(request("nine", order({{"appid", "wxOTHER"}}))[0]["message"]["message"],
            "The payment appid configured in Quillwright mainifest.json is inconsistent with the "
            "appid used to generate the order. If it is KQ debugging, please package it online");
  EXPECT_TRUE(WXApi::handedOverRequests().empty());
}

TEST_F(NXWXPayTest, HandsOverDictionariesAndJSONTextAndDropsOtherShapes) {
  startListed();
  // An appid is optional and compared without regard to case. JSON text works like a dictionary,
  // and a timestamp given as text is converted: "42" becomes 42 and "soon" becomes 0.
  const Json accepted[] = {order(), order({{"appid", nullptr}}), order({{"appid", "WX1234"}}),
                           Json(order({{"timestamp", "42"}}).dump()),
                           order({{"timestamp", "soon"}})};
  for (const Json& payment : accepted) EXPECT_TRUE(request("ok", payment).empty()) << payment;
  // This is a reference to WXApi's own list, so the size check at the end also sees requests added
  // by the dropped payments.
  const auto& requests = WXApi::handedOverRequests();
  ASSERT_EQ(requests.size(), std::size(accepted));
  auto first = std::dynamic_pointer_cast<PayReq>(requests[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->openID, "wx1234");
  EXPECT_EQ(first->partnerId, "p1");
  EXPECT_EQ(first->prepayId, "pre1");
  EXPECT_EQ(first->package, "Sign=WXPay");
  EXPECT_EQ(first->nonceStr, "n1");
  EXPECT_EQ(first->timeStamp, 1700000000u);
  EXPECT_EQ(first->sign, "SIG");
  EXPECT_EQ(std::dynamic_pointer_cast<PayReq>(requests[3])->timeStamp, 42u);
  EXPECT_EQ(std::dynamic_pointer_cast<PayReq>(requests[4])->timeStamp, 0u);

  // A field that is missing or not text, broken JSON and a payment that is no dictionary are all
  // dropped without an answer, so the page hears nothing.
  const Json dropped[] = {order({{"sign", 5}}), order({{"partnerid", nullptr}}),
                          Json("{not json"),    Json(7),
                          Json::array(),        order({{"noncestr", Json::array()}})};
  for (const Json& payment : dropped) EXPECT_TRUE(request("drop", payment).empty()) << payment;
  EXPECT_EQ(requests.size(), std::size(accepted));
}

TEST_F(NXWXPayTest, WeChatsResponseAnswersTheCallbackOnce) {
  startListed();
  request("paid", order());
  // WeChat's `returnKey` is passed on as `rawdata`.
  EXPECT_EQ(answer("paid", {{"errCode", 0}, {"returnKey", "rk"}}),
            (Json{{{"status", 1},
                   {"message", {{"channel", "wxpay"}, {"rawdata", "rk"}}},
                   {"keepCallback", false}}}));
  request("cancelled", order());
  EXPECT_EQ(
      answer("cancelled", {{"errCode", -2}})[0]["message"],
      (Json{{"code", -2},
            {"message",
             "Cancelled by the user (see "
             "https://developers.weixin.qq.com/doc/oplatform/Mobile_App/WeChat_Pay/iOS.html)"}}));
  // A second response finds no callback.
  EXPECT_FALSE(WXApi::answerPendingRequest({{"errCode", 0}}));
  // This response comes in as a URL although WXApi has no request waiting, so it is the plugin
  // that has to ignore it.
  openURL(WXApi::responseURL(objc_new<PayReq>(), {{"errCode", 0}}));
  app().runUntilIdle();
  EXPECT_EQ(app().results("paid").size(), 1u);
  EXPECT_EQ(app().results("cancelled").size(), 1u);
}

TEST_F(NXWXPayTest, TheCallbackIsStoredOnlyOnceWeChatTookTheRequest) {
  startListed();
  // Dispatched directly so that the hand-over completion is still queued when the response below
  // arrives.
  MVRPluginDispatcher::exec(app().frame(), "Payment", "request", {"wxpay", order(), "cb"});
  // WeChat answers before its hand-over completion has run: nobody waits yet.
  openURL(WXApi::responseURL(objc_new<PayReq>(), {{"errCode", 0}, {"returnKey", "early"}}));
  app().runUntilIdle();
  EXPECT_TRUE(app().results("cb").empty());
  // The early URL did not use up WXApi's waiting request, so it can be answered again, and by now
  // the callback is stored.
  EXPECT_EQ(answer("cb", {{"errCode", 0}, {"returnKey", "late"}}).at(0)["message"]["rawdata"],
            "late");
}

TEST_F(NXWXPayTest, ARequestWeChatRefusesAnswersMinusOne) {
  startListed();
  // Has to follow startListed(), because start() resets WXApi itself and the registration comes
  // after that.
  WXApi::resetForTesting();  // WeChat forgot the application's registration
  EXPECT_EQ(request("cb", order()).at(0)["message"]["code"], -1);
}

TEST_F(NXWXPayTest, UniversalLinksAndOtherApplicationsURLs) {
  startListed();
  request("cb", order());
  const std::string url = WXApi::responseURL(objc_new<PayReq>(), {{"errCode", 0}});
  // "wx1234" is six characters long, so substr(6) keeps everything after the scheme.
  openURL("wxOTHER" + url.substr(6));  // another application's scheme
  app().runUntilIdle();
  EXPECT_TRUE(app().results("cb").empty());
  // Event 21 carries the link itself as a string, whereas event 5 carries an array of URL and
  // options. The request is still waiting because the foreign URL was ignored.
  MVRCore::handleSysEvent_withObject_class(
      21, NSString::make("https://pay.example.org/wx1234/pay/?errCode=0&returnKey=ul"));
  app().runUntilIdle();
  EXPECT_EQ(app().results("cb").at(0)["message"]["rawdata"], "ul");
}

TEST_F(NXWXPayTest, AMiniProgramsAnswerIsKeptForTheHost) {
  startListed();
  auto launch = objc_new<WXLaunchMiniProgramReq>();
  // Sent straight to WXApi, so the plugin sees only the response.
  WXApi::sendReq_completion(launch, nullptr);
  WXApi::answerPendingRequest({{"errCode", 0}, {"extMsg", "from mini program"}});
  app().runUntilIdle();
  EXPECT_EQ(ZVPelvarHandleMediator::launchFromWXReq(), "from mini program");
  WXApi::sendReq_completion(launch, nullptr);
  WXApi::answerPendingRequest({{"errCode", -1}, {"extMsg", "failed"}});
  app().runUntilIdle();
  // A failed launch leaves the text of the last successful one in place.
  EXPECT_EQ(ZVPelvarHandleMediator::launchFromWXReq(), "from mini program");
}

}  // namespace
