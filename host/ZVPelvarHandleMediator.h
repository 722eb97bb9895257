#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// Hands the URLs and universal links that reach the application to the module that speaks
// for WeChat. That module registers itself (held weakly) and adopts the protocol
// "ZVPelvarHandleProtocol": `zvpelvar_handleOpenURL:` and `zvpelvar_handleOpenUniversalLink:`
// (each "B@:@", answering whether it took the address). The engine calls the handlers for
// system events 5 (open URL) and 21 (user activity). Main thread only.
class ZVPelvarHandleMediator final : public NSObject {
  OBJC_CLASS(ZVPelvarHandleMediator, NSObject);

  static Ref<ZVPelvarHandleMediator> sharedMediator();

  // Replaces the WeChat handler; an object that does not adopt the protocol is refused.
  void registerWXHandler(const Ref<NSObject>& handler);
  Ref<NSObject> wxHandler() const { return wxHandler_.lock(); }

  // Each answers whether the handler took the address (NO without a handler).
  bool handleOpenURL(const Ref<NSObject>& url);
  bool handleOpenUniversalLink(const Ref<NSObject>& userActivity);

  // The text a WeChat mini program handed back when it opened the application.
  static void setLaunchFromWXReq(const std::string& extMsg);
  static std::string launchFromWXReq();

  static void resetForTesting();

 private:
  WeakRef<NSObject> wxHandler_;
};
