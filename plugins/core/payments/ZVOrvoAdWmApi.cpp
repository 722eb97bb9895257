/*
 * Passes the advertising module's calls on to the WeChat SDK, converting its Objective-C objects
 * to plain texts and numbers on the way. Registration stores the module's delegate. Incoming links
 * are given to the SDK with this object as the delegate, so responses arrive at `onResp`, which
 * forwards the text of a mini program's answer.
 */
#include "plugins/core/payments/ZVOrvoAdWmApi.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSBlock.h"
#include "platform/objc/NSString.h"
#include "platform/payments/WXApi.h"
#include "platform/payments/WXLaunchMiniProgramReq.h"
#include "platform/payments/WXLaunchMiniProgramResp.h"

OBJC_IMPLEMENT(ZVOrvoAdWmApi) {
  builder.adopts("ZVOrvoAdWmSDKProtocol")
      .adopts("WXApiDelegate")
      .method<&ZVOrvoAdWmApi::registerApp_universalLink_andDelegate>(
          "registerApp:universalLink:andDelegate:")
      .method<&ZVOrvoAdWmApi::handleOpenUrl>("handleOpenUrl:")
      .method<&ZVOrvoAdWmApi::handleOpenUniversalLink>("handleOpenUniversalLink:")
      .method<&ZVOrvoAdWmApi::isWXAppInstalled>("isWXAppInstalled")
      .method<&ZVOrvoAdWmApi::launchMiniProgram_withPath_withType_withCompletion>(
          "launchMiniProgram:withPath:withType:withCompletion:")
      .method<&ZVOrvoAdWmApi::onResp>("onResp:");
}

namespace {
std::string textOf(const Ref<NSObject>& object) {
  return NSString::textOf(object.get());
}
}  // namespace

unsigned long ZVOrvoAdWmApi::miniProgramTypeFor(const Ref<NSObject>& type) {
  // Only string objects count, so a number object 2 gives 0 while the text "2" gives 2. The text
  // "0" needs no case of its own, since it ends in the final return.
  if (std::dynamic_pointer_cast<NSString>(type) == nullptr) return 0;
  const std::string text = textOf(type);
  if (text == "1") return 1;
  if (text == "2") return 2;
  return 0;
}

bool ZVOrvoAdWmApi::registerApp_universalLink_andDelegate(const Ref<NSObject>& appid,
                                                          const Ref<NSObject>& universalLink,
                                                          const Ref<NSObject>& delegate) {
  // Stored before registering and replaced by each new registration. The reference is weak, so the
  // caller has to keep the delegate alive to receive answers.
  apiDelegate_ = delegate;
  return WXApi::registerApp_universalLink(textOf(appid), textOf(universalLink));
}

bool ZVOrvoAdWmApi::handleOpenUrl(const Ref<NSObject>& url) {
  // This object is named as the delegate and not the registered one, because the response must
  // first be unpacked by `onResp`.
  return WXApi::handleOpenURL_delegate(url, self());
}

bool ZVOrvoAdWmApi::handleOpenUniversalLink(const Ref<NSObject>& userActivity) {
  return WXApi::handleOpenUniversalLink_delegate(userActivity, self());
}

bool ZVOrvoAdWmApi::isWXAppInstalled() {
  return WXApi::isWXAppInstalled();
}

void ZVOrvoAdWmApi::launchMiniProgram_withPath_withType_withCompletion(
    const Ref<NSObject>& userName, const Ref<NSObject>& path, const Ref<NSObject>& type,
    const Ref<NSBlock>& completion) {
  auto launch = objc_new<WXLaunchMiniProgramReq>();
  launch->userName = textOf(userName);
  launch->path = textOf(path);
  launch->miniProgramType = miniProgramTypeFor(type);
  // The closure keeps its own reference to the block, so the block is still there when the SDK
  // reports later; the null test covers callers that passed none.
  WXApi::sendReq_completion(launch, [completion](bool handedOver) {
    if (completion != nullptr) objc_callBlock(completion, handedOver);
  });
}

void ZVOrvoAdWmApi::onResp(const Ref<BaseResp>& response) {
  auto launch = std::dynamic_pointer_cast<WXLaunchMiniProgramResp>(response);
  // Locking gives a strong reference that keeps the delegate alive for the length of the message.
  // Responses of other kinds fail the cast above and are dropped.
  Ref<NSObject> delegate = apiDelegate_.lock();
  if (launch == nullptr || delegate == nullptr) return;
  objc_msgSend<void>(delegate, sel_registerName("wxApiOnResp:"), NSString::make(launch->extMsg));
}
