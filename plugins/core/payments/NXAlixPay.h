#pragma once

#include <string>

#include "plugins/core/payments/NXPlatby.h"

class NSNotification;

// The Alipay channel ("alipay"). `request:` [ignored, order text, callback id] hands the order
// to the Alipay SDK with the application's return scheme (the first scheme of the Info.plist
// URL type named "alixpay"); -7 without one, nothing for an order that is not text. The one
// answer to the stored callback comes from the SDK's callback or from an open URL
// "SCHEME://safepay/..." (MVRCoreOpenUrlNotification), whichever is first: status 1 with
// {"channel", "rawdata", "description"} for "resultStatus" 9000, else the SDK's status as the
// error code. A new request replaces the stored callback. Main thread only.
class NXAlixPay : public NXPlatby {
  OBJC_CLASS(NXAlixPay, NXPlatby);

  static constexpr long kPaid = 9000;

  Ref<NSObject> init() override;

  void request(Ref<NXMethod> method) override;
  void installService() override;
  void handleOpenURL(const Ref<NSNotification>& notification);
  // Answers the stored callback once; nothing when no callback waits (a result arriving twice).
  void handleAlixPayResult(const Json& result);

 private:
  // The configured return scheme; empty without one.
  static std::string returnScheme();

  std::string callBackID_;
};
