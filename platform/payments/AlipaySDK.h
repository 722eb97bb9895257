#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

// Stand-in of the Alipay payment SDK. An order goes to the Alipay application when the device
// has it (its "alipay" scheme opens), else to the SDK's own payment page; either way it is
// recorded and waits for the world's answer (`answerPendingOrder`). The application's answer
// comes back as the open URL "SCHEME://safepay/?RESULT" (RESULT the escaped JSON of the
// result dictionary) handed to the application delegate; the page's answer goes straight to
// the order's callback. Result dictionaries hold "resultStatus" (9000 paid), "memo" and
// "result". Main thread only.
class AlipaySDK final : public NSObject {
  OBJC_CLASS(AlipaySDK, NSObject);
  using Json = nlohmann::ordered_json;
  using CompletionBlock = std::function<void(const Json& resultDic)>;

  static Ref<AlipaySDK> defaultService();
  static void resetForTesting();

  // Hands the order over, replacing an order still waiting (whose callback is dropped).
  // `fromScheme` is the application's return scheme.
  void payOrder_fromScheme_callback(const std::string& orderStr, const std::string& schemeStr,
                                    CompletionBlock completion);
  // Reads a returned URL ("safepay" host only; anything else is ignored). The result goes to
  // the waiting order's callback when one is waiting for the application, else to `completion`.
  void processOrderWithPaymentResult_standbyCallback(const std::string& resultUrl,
                                                     CompletionBlock completion);

  // The world answers the waiting order; false when none waits.
  bool answerPendingOrder(const Json& result);
  // The orders handed over so far, in order.
  const std::vector<std::string>& handedOverOrders() const { return orders_; }
  // The URL the Alipay application opens to hand a result back.
  static std::string resultURL(const std::string& scheme, const Json& result);

 private:
  struct Pending {
    std::string scheme;
    CompletionBlock callback;
    bool inApplication = false;
  };
  std::optional<Pending> pending_;
  std::vector<std::string> orders_;
};
