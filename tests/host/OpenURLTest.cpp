/*
 * Sends opened URLs through the host's system event entry point and checks where each one ends up.
 * Event 5 is seen both by observers of the open-URL notification and by the handler registered
 * with the mediator, while event 21 arrives at the handler's universal link method and posts no
 * such notification. The mediator is one shared object, so the fixture resets it after each test,
 * and each test registers the handler it needs.
 */
#include <gtest/gtest.h>

#include "host/MVRCore.h"
#include "host/ZVPelvarHandleMediator.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"
#include "tests/harness/TestApp.h"

namespace {

// Takes what the mediator hands to the WeChat handler.
class RecordingWXHandler : public NSObject {
  OBJC_CLASS(RecordingWXHandler, NSObject);

  bool zvpelvar_handleOpenURL(const Ref<NSObject>& url) {
    urls.push_back(NSString::textOf(url.get()));
    return true;
  }
  bool zvpelvar_handleOpenUniversalLink(const Ref<NSObject>& activity) {
    links.push_back(NSString::textOf(activity.get()));
    return true;
  }
  std::vector<std::string> urls;
  std::vector<std::string> links;
};

// Answers the selector without adopting the protocol.
class UnadoptedHandler : public NSObject {
  OBJC_CLASS(UnadoptedHandler, NSObject);

  bool zvpelvar_handleOpenURL(const Ref<NSObject>&) { return true; }
};

}  // namespace

OBJC_IMPLEMENT(RecordingWXHandler) {
  builder.adopts("ZVPelvarHandleProtocol")
      .method<&RecordingWXHandler::zvpelvar_handleOpenURL>("zvpelvar_handleOpenURL:")
      .method<&RecordingWXHandler::zvpelvar_handleOpenUniversalLink>(
          "zvpelvar_handleOpenUniversalLink:");
}
OBJC_IMPLEMENT(UnadoptedHandler) {
  builder.method<&UnadoptedHandler::zvpelvar_handleOpenURL>("zvpelvar_handleOpenURL:");
}

namespace {

class OpenURLTest : public testing::Test {
 protected:
  void TearDown() override { ZVPelvarHandleMediator::resetForTesting(); }
  TestApp app_;
};

TEST_F(OpenURLTest, AnOpenedURLIsPostedThenHandedToTheWeChatHandler) {
  std::vector<std::string> posted;
  auto token = NSNotificationCenter::defaultCenter().addObserverForName(
      MVRCoreOpenUrlNotification, nullptr, [&posted](const Ref<NSNotification>& notification) {
        posted.push_back(NSString::textOf(notification->object().get()));
      });
  auto handler = objc_new<RecordingWXHandler>();
  auto mediator = ZVPelvarHandleMediator::sharedMediator();
  mediator->registerWXHandler(handler);
  MVRCore::handleSysEvent_withObject_class(
      5, NSArray::arrayWithObjects({NSString::make("demo://safepay/?x"), nullptr}));
  MVRCore::handleSysEvent_withObject_class(5, NSString::make("wx1://pay/"));
  // A null argument adds nothing: posted holds two entries after three events numbered 5.
  MVRCore::handleSysEvent_withObject_class(5, nullptr);
  MVRCore::handleSysEvent_withObject_class(21, NSString::make("https://link.example/wx1/pay/"));
  EXPECT_EQ(posted, (std::vector<std::string>{"demo://safepay/?x", "wx1://pay/"}));
  EXPECT_EQ(handler->urls, posted);
  EXPECT_EQ(handler->links, std::vector<std::string>{"https://link.example/wx1/pay/"});
  // The block writes to a local vector by reference, so it has to be removed before that vector
  // goes out of scope.
  NSNotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(OpenURLTest, TheMediatorHoldsOnlyALiveHandlerOfItsProtocol) {
  auto mediator = ZVPelvarHandleMediator::sharedMediator();
  mediator->registerWXHandler(objc_new<UnadoptedHandler>());
  EXPECT_EQ(mediator->wxHandler(), nullptr);
  auto handler = objc_new<RecordingWXHandler>();
  mediator->registerWXHandler(handler);
  EXPECT_TRUE(mediator->handleOpenURL(NSString::make("x://y")));
  // Drops the last strong reference. The mediator does not keep the handler alive, so the URL it
  // took a moment ago now gives false.
  handler.reset();
  EXPECT_FALSE(mediator->handleOpenURL(NSString::make("x://y")));
}

}  // namespace
