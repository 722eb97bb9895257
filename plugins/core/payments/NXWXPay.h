#pragma once

#include <string>

#include "plugins/core/payments/NXPlatby.h"

class BaseResp;

// The WeChat channel ("wxpay"). Configured from Info.plist: "weixin" {"appid",
// "UniversalLinks"}, else the first scheme of the URL type named "weixin"; the universal link
// falls back to the host's. A configured channel registers with WeChat and with the host's
// mediator (protocol "ZVPelvarHandleProtocol"), through which WeChat's answers come back.
// `request:` [ignored, order, callback id]: the order is a dictionary or its JSON text with
// texts "partnerid", "prepayid", "package", "noncestr", "sign" (else no answer at all), an
// optional "appid" and a "timestamp" (number or text). -7 unconfigured, 9 for another appid,
// -8 without WeChat, -1 when WeChat refuses; otherwise the callback is stored once WeChat took
// the request and `onResp:` answers it once: status 1 {"channel", "rawdata"} for error code
// 0, else the WeChat code. A new request replaces the stored callback. Main thread only.
class NXWXPay : public NXPlatby {
  OBJC_CLASS(NXWXPay, NXPlatby);

  Ref<NSObject> init() override;

  void request(Ref<NXMethod> method) override;
  void installService() override;
  Json JSDict() override;
  std::string errorMsgWithCode(long code) const override;

  // WXApiDelegate.
  void onResp(const Ref<BaseResp>& response);
  // ZVPelvarHandleProtocol.
  bool zvpelvar_handleOpenURL(const Ref<NSObject>& url);
  bool zvpelvar_handleOpenUniversalLink(const Ref<NSObject>& userActivity);

  const std::string& urlScheme() const { return urlScheme_; }

 private:
  void registerWithWeChat();
  void sendPayment(const Json& order, const std::string& callbackId);

  std::string callBackID_;
  std::string urlScheme_;
  std::string wxUniversalLink_;
};
