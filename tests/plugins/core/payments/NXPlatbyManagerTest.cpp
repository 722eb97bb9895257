/*
 * Exercises the manager behind the Payment feature: how it builds its channel list from the
 * feature's "extends" table, finds a channel for a request and passes operations on to it. Listing
 * has to come first, because it is what makes channels available to later requests. The tests then
 * read answers per callback id and frame, the application transcript or the URLs opened.
 */
#include "host/MVRCore.h"
#include "tests/plugins/core/payments/PaymentFixture.h"

namespace {

using Json = nlohmann::ordered_json;
using NXPlatbyManagerTest = PaymentFixture;

TEST_F(NXPlatbyManagerTest, ListsTheExtendedChannelsThatExistInTableOrder) {
  // Entries are skipped when the class is unknown, the value is not text or the class is no
  // payment channel; the rest keep their table order. The ids come from the channels and not from
  // the table's keys: "wx" is listed as "wxpay". With no application installed, only WeChat
  // reports that it is not ready.
  start(fullInfo(), Json::array(),
        paymentFeature({{"wx", "NXWXPay"},
                        {"gone", "NXNoSuchChannel"},
                        {"number", 7},
                        {"notAChannel", "NXCache"},
                        {"ali", "NXAlixPay"}}));
  EXPECT_EQ(channels(),
            (Json{{{"description", "WeChat"}, {"id", "wxpay"}, {"serviceReady", false}},
                  {{"description", "支付宝"}, {"id", "alipay"}, {"serviceReady", true}}}));
}

TEST_F(NXPlatbyManagerTest, AnEntryWithoutExtendsOrAPlainClassNameListsNoChannel) {
  for (const Json& features :
       {Json{{"Payment", "NXPlatbyManager"}}, Json{{"Payment", {{"class", "NXPlatbyManager"}}}},
        Json{{"Payment", {{"class", "NXPlatbyManager"}, {"extends", 3}}}}}) {
    start(fullInfo(), Json::array(), features);
    EXPECT_EQ(channels(), Json::array()) << features;
  }
}

TEST_F(NXPlatbyManagerTest, RequestsFindTheirChannelWithoutRegardToCaseOnlyAfterListing) {
  // An empty Info.plist leaves both channels unconfigured, so code -7 shows that a request reached
  // the Alipay channel and -3 that no channel was found.
  start(Json::object());
  app().call("Payment.request", {"alipay", "order", "early"});
  EXPECT_EQ(app().results("early"),
            (Json{{{"status", 2},
                   {"message", {{"code", -3}, {"message", "Not available or not supported"}}},
                   {"keepCallback", false}}}));
  channels();
  struct Case {
    Json id;
    long code;
  };
  // The Alipay channel answers -7 here: no return scheme is configured.
  for (const Case& c : {Case{"ALIPAY", -7}, Case{"AliPay", -7}, Case{"paypal", -3}, Case{7, -3},
                        Case{nullptr, -3}}) {
    app().call("Payment.request", {c.id, "order", "cb"});
    // The callback id is reused, so answers pile up under it and back() picks the one for this
    // case.
    EXPECT_EQ(app().results("cb").back()["message"]["code"], c.code) << c.id;
  }
  // The host's flag reads true here even though each request above ended in an error.
  EXPECT_TRUE(MVRCore::Instance()->isOauth_Pay_Share());
  for (const char* action : {"requestOrder", "addRequestListener"}) {
    // The action name doubles as the callback id, which keeps the two answers apart.
    app().call(std::string("Payment.") + action, {"paypal", action});
    EXPECT_EQ(app().results(action).back()["message"]["code"], -3) << action;
  }
}

TEST_F(NXPlatbyManagerTest, ChannelOperationsWithoutAnAnswerLeaveNoTrace) {
  start(fullInfo());
  channels();
  // Taken after the listing, because that call's own answer is part of the transcript.
  const std::size_t before = app().transcript().size();
  for (const char* action : {"removeRequestListener", "restoreComplateRequest",
                             "finishTransactionRequest", "requestOrder", "addRequestListener"}) {
    app().call(std::string("Payment.") + action, {"alipay", "cb"});
  }
  EXPECT_EQ(app().transcript().size(), before);
  // A synchronous call must return something, so the absent receipt arrives as the text "null",
  // with or without a channel id.
  EXPECT_EQ(app().callSync("Payment.appStoreReceipt", {"alipay"}), "null");
  EXPECT_EQ(app().callSync("Payment.appStoreReceipt", {}), "null");
}

TEST_F(NXPlatbyManagerTest, InstallServiceOpensTheStorePageOfTheChannelsApplication) {
  // Only Alipay's store page is set here, so WeChat's shows the built-in default.
  start(fullInfo(), Json::array(), paymentFeature(),
        Json{{"alipayAppStoreURL", "itms-apps://apps.example.org/alipay"}});
  channels();
  app().call("Payment.installService", {"alipay"});
  app().call("Payment.installService", {"WXPAY"});
  EXPECT_EQ(UIApplication::sharedApplication()->openedURLs(),
            (std::vector<std::string>{"itms-apps://apps.example.org/alipay",
                                      "https://itunes.apple.com/cn/app/id414478124"}));
}

TEST_F(NXPlatbyManagerTest, AClosedFrameTakesItsChannelsAnswersWithIt) {
  start(fullInfo());
  // Listing happens in the "pay" frame itself, since each frame has its own manager.
  channels("pay");
  app().call("Payment.request", {"alipay", "order", "cb"}, "pay");
  app().closeFrame("pay");
  // The SDK answers only after the frame has closed, so the late result must find no callback to
  // run.
  AlipaySDK::defaultService()->answerPendingOrder({{"resultStatus", "9000"}});
  app().runUntilIdle();
  EXPECT_TRUE(app().results("cb", "pay").empty());
}

}  // namespace
