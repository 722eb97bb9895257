#pragma once

#include "platform/objc/NSObject.h"

class BaseResp;
class NSBlock;

// Opens WeChat mini programs for the host's advertising module, which finds this class by
// name and speaks to it only through "ZVOrvoAdWmSDKProtocol"; each call goes on to the WeChat
// SDK. The mini program's answer goes to the delegate given at registration (held weakly,
// protocol "ZVOrvoAdWxApiProtocol") as the text it returned. Main thread only.
class ZVOrvoAdWmApi : public NSObject {
  OBJC_CLASS(ZVOrvoAdWmApi, NSObject);

  // Mini-program type text -> WeChat's number: "0", "1", "2" as they are; anything else 0.
  static unsigned long miniProgramTypeFor(const Ref<NSObject>& type);

  bool registerApp_universalLink_andDelegate(const Ref<NSObject>& appid,
                                             const Ref<NSObject>& universalLink,
                                             const Ref<NSObject>& delegate);
  bool handleOpenUrl(const Ref<NSObject>& url);
  bool handleOpenUniversalLink(const Ref<NSObject>& userActivity);
  bool isWXAppInstalled();
  // `completion` (a block "v@?B", may be nil) learns once whether WeChat took the request.
  void launchMiniProgram_withPath_withType_withCompletion(const Ref<NSObject>& userName,
                                                          const Ref<NSObject>& path,
                                                          const Ref<NSObject>& type,
                                                          const Ref<NSBlock>& completion);
  // WXApiDelegate: a mini program's answer reaches the delegate while it lives.
  void onResp(const Ref<BaseResp>& response);

 private:
  WeakRef<NSObject> apiDelegate_;
};
