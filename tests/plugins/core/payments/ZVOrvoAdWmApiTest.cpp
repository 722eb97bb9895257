/*
 * Tests the WeChat bridge used for launching mini programs, calling it by class name and selector
 * as the host does. SetUp registers it with a listener as delegate; launch() sends a request and
 * collects what the completion hears, and answer() feeds WeChat's response back as a URL. The
 * listener records the text that a mini program returned. The main run loop is bound to the test's
 * thread and has to be run before a completion is heard.
 */
#include <gtest/gtest.h>

#include "host/ZVOrvoAdWmSDKProtocol.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/NSString.h"
#include "platform/payments/PayReq.h"
#include "platform/payments/WXApi.h"
#include "platform/payments/WXLaunchMiniProgramReq.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"

namespace {

// The host's side: hears what the mini program returned.
class AdWxListener : public NSObject {
  OBJC_CLASS(AdWxListener, NSObject);

  // A missing text is recorded as an empty string, so each call leaves one entry.
  void wxApiOnResp(const Ref<NSString>& text) { heard->push_back(text ? text->UTF8String() : ""); }
  // Outlives the listener, so a test sees what reached it after its release.
  std::shared_ptr<std::vector<std::string>> heard = std::make_shared<std::vector<std::string>>();
};

}  // namespace

OBJC_IMPLEMENT(AdWxListener) {
  builder.adopts("ZVOrvoAdWxApiProtocol").method<&AdWxListener::wxApiOnResp>("wxApiOnResp:");
}

namespace {

SEL sel(const char* name) {
  return sel_registerName(name);
}

class ZVOrvoAdWmApiTest : public testing::Test {
 protected:
  void SetUp() override {
    UIApplication::resetForTesting();
    WXApi::resetForTesting();
    NSRunLoop::main().resetForTesting();
    NSRunLoop::main().bindToCurrentThread();
    // Registration and launching both follow this line, so WeChat counts as installed unless a
    // test changes the list.
    UIDeviceSettings::current().applyJSON({{"apps", {"weixin"}}});
    // Found by name and reached through its protocol only, as the host does.
    api_ = class_createInstance(NSClassFromString("ZVOrvoAdWmApi"));
    ASSERT_NE(api_, nullptr);
    // class_createInstance() only allocates the object, so init has to be sent separately.
    api_->init();
    ASSERT_TRUE(api_->conformsToProtocol(ZVOrvoAdWmSDKProtocol()));
    listener_ = objc_new<AdWxListener>();
    ASSERT_TRUE(objc_msgSend<bool>(api_, sel("registerApp:universalLink:andDelegate:"),
                                   NSString::make("wxad"), NSString::make("https://ad.example/"),
                                   Ref<NSObject>(listener_)));
  }
  void TearDown() override {
    NSRunLoop::main().resetForTesting();
    WXApi::resetForTesting();
    UIApplication::resetForTesting();
  }

  // Launches a mini program; answers what the completion heard.
  std::vector<bool> launch(const Ref<NSObject>& type) {
    auto heard = std::make_shared<std::vector<bool>>();
    auto completion = NSBlock::make("v", "B", [heard](void*, void** args, NSMethodSignature&) {
      // The first argument of a block call is the block itself, so the boolean of the "B"
      // signature is at index 1.
      heard->push_back(*static_cast<bool*>(args[1]));
    });
    objc_msgSend<void>(api_, sel("launchMiniProgram:withPath:withType:withCompletion:"),
                       NSString::make("gh_user"), NSString::make("pages/index"), type,
                       Ref<NSObject>(completion));
    // Without this the vector could be returned before the completion has run.
    NSRunLoop::main().runUntilIdle();
    return *heard;
  }
  // WeChat answers the waiting request through the URL the host hands over.
  void answer(const nlohmann::ordered_json& result) {
    // The newest request decides what kind of response the URL describes, so a launch or another
    // request has to come first.
    const auto& requests = WXApi::handedOverRequests();
    ASSERT_FALSE(requests.empty());
    objc_msgSend<bool>(api_, sel("handleOpenUrl:"),
                       NSString::make(WXApi::responseURL(requests.back(), result)));
  }

  Ref<NSObject> api_;
  Ref<AdWxListener> listener_;
};

TEST_F(ZVOrvoAdWmApiTest, MapsTheTypeTextAndTellsTheCompletionItWasHandedOver) {
  struct Case {
    Ref<NSObject> type;
    unsigned long expected;
  };
  // Only the exact texts "1" and "2" select another type. Everything else falls back to 0,
  // including "3", empty text, nil and the number 1, which is not text.
  const Case cases[] = {{NSString::make("0"), 0},
                        {NSString::make("1"), 1},
                        {NSString::make("2"), 2},
                        {NSString::make("3"), 0},
                        {NSString::make(""), 0},
                        {NSNumber::numberWithLong(1), 0},
                        {nullptr, 0}};
  for (const Case& c : cases) {
    // A vector with the single value true shows that the completion ran once and reported a
    // successful hand-over.
    EXPECT_EQ(launch(c.type), std::vector<bool>{true});
    auto request =
        std::dynamic_pointer_cast<WXLaunchMiniProgramReq>(WXApi::handedOverRequests().back());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->miniProgramType, c.expected) << (c.type ? c.type->description() : "nil");
    EXPECT_EQ(request->userName, "gh_user");
    EXPECT_EQ(request->path, "pages/index");
  }
  UIDeviceSettings::current().applyJSON({{"apps", nlohmann::ordered_json::array()}});
  EXPECT_FALSE(objc_msgSend<bool>(api_, sel("isWXAppInstalled")));
  // With WeChat gone the completion still runs, once, and hears false.
  EXPECT_EQ(launch(NSString::make("0")), std::vector<bool>{false});
}

TEST_F(ZVOrvoAdWmApiTest, TheMiniProgramsTextReachesTheDelegateWhileItLives) {
  // Copied now, because `listener_` is null by the time the last check reads the record.
  auto heard = listener_->heard;
  launch(NSString::make("0"));
  answer({{"errCode", 0}, {"extMsg", "coupon=42"}});
  EXPECT_EQ(*heard, std::vector<std::string>{"coupon=42"});
  launch(NSString::make("0"));
  // This reference is what keeps the listener alive; the bridge does not, so "late" has nowhere to
  // go.
  listener_.reset();  // the host let its delegate go
  answer({{"errCode", 0}, {"extMsg", "late"}});
  EXPECT_EQ(*heard, std::vector<std::string>{"coupon=42"});
}

TEST_F(ZVOrvoAdWmApiTest, OtherResponsesReachNoDelegate) {
  // A payment response is valid for WeChat but carries no mini program text, so the delegate must
  // not hear of it.
  WXApi::sendReq_completion(objc_new<PayReq>(), nullptr);
  answer({{"errCode", 0}, {"returnKey", "rk"}});
  // A URL with a foreign scheme is reported as not handled.
  EXPECT_FALSE(objc_msgSend<bool>(api_, sel("handleOpenUrl:"), NSString::make("otherapp://pay/")));
  EXPECT_TRUE(listener_->heard->empty());
}

}  // namespace
