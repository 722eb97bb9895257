/*
 * Hands an order text to the Alipay SDK and turns the outcome into one answer for the page.
 * `request` stores the callback id; the result then comes back either through the closure given to
 * the SDK or through an opened URL, which `handleOpenURL` filters and passes to the SDK for
 * reading. Both routes end in `handleAlixPayResult`, which takes the stored id away, so the later
 * of the two finds nothing to answer. `init` has to run first, because it subscribes to the URL
 * notification.
 */
#include "plugins/core/payments/NXAlixPay.h"

#include <cstdio>

#include "host/MVRCore.h"
#include "host/MVRInfoDictionary.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/JSONWriter.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NumberCast.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"
#include "platform/payments/AlipaySDK.h"
#include "platform/payments/PaymentURL.h"
#include "platform/uikit/UIApplication.h"

OBJC_IMPLEMENT(NXAlixPay) {
  builder.method<&NXAlixPay::handleOpenURL>("handleOpenURL:");
}

namespace {
constexpr const char* kHelpURL = "https://opendocs.alipay.com/open/204/105301";
constexpr const char* kAppStoreURL = "itms-apps://itunes.apple.com/app/id333206289";

// The host's settings can replace a built-in address; `fallback` is passed along as the default.
std::string setting(const char* key, const char* fallback) {
  return NXPluginParamHelper::getStringValue_defalut(MVRCore::Instance()->settings()->item(key),
                                                     fallback);
}

// "resultStatus" is a number or a text of digits; anything else reads as 0.
long statusOf(const nlohmann::ordered_json& result) {
  auto found = result.find("resultStatus");
  if (found == result.end()) return 0;
  if (found->is_number()) return nx_numberAs<long>(*found);
  if (!found->is_string()) return 0;
  // The text "9000" and the number 9000 both compare equal to `kPaid`. Text without a leading
  // number gives 0 from strtod, so it is answered as an error and not as a payment.
  return nx_saturate<long>(std::strtod(found->get_ref<const std::string&>().c_str(), nullptr));
}

// What the system log may hold of a result: its status and memo, never the signed trade text.
std::string loggable(const nlohmann::ordered_json& result) {
  nlohmann::ordered_json shown = nlohmann::ordered_json::object();
  for (const char* key : {"resultStatus", "memo"}) {
    // The `contains` test is needed because the const `operator[]` must not be used with an absent
    // key.
    if (result.contains(key)) shown[key] = result[key];
  }
  return JSONWriter::write(shown);
}
}  // namespace

Ref<NSObject> NXAlixPay::init() {
  NXPlatby::init();
  setType("alipay");
  setDescription("支付宝");
  setSdkErrorURL(setting("alipayHelpURL", kHelpURL));
  // The notification centre keeps the closure, so it holds only a weak reference; a strong one
  // would keep this object alive through its own subscription.
  WeakRef<NXAlixPay> weak = std::static_pointer_cast<NXAlixPay>(self());
  NSNotificationCenter::defaultCenter().addObserver(
      self(), MVRCoreOpenUrlNotification, nullptr, [weak](const Ref<NSNotification>& notification) {
        if (auto strong = weak.lock()) strong->handleOpenURL(notification);
      });
  return self();
}

std::string NXAlixPay::returnScheme() {
  return MVRInfoDictionary::firstURLSchemeNamed(MVRInfoDictionary::main(), "alixpay");
}

void NXAlixPay::request(Ref<NXMethod> method) {
  const Json& order = method->getArgumentAtIndex(1);
  if (!order.is_string()) return;
  const std::string callbackId = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(2));
  const std::string scheme = returnScheme();
  if (scheme.empty()) return toErrorCallback_withCode(callbackId, -7);
  // Stored only after the checks above, so a refused call leaves the callback of an earlier
  // payment waiting, and before the SDK call, so a result delivered during that call already finds
  // it.
  callBackID_ = callbackId;
  WeakRef<NXAlixPay> weak = std::static_pointer_cast<NXAlixPay>(self());
  AlipaySDK::defaultService()->payOrder_fromScheme_callback(
      order.get<std::string>(), scheme, [weak](const Json& result) {
        std::fprintf(stderr, "reslut = %s\n", loggable(result).c_str());
        if (auto strong = weak.lock()) strong->handleAlixPayResult(result);
      });
}

void NXAlixPay::handleAlixPayResult(const Json& result) {
  if (callBackID_.empty()) return;
  // Taken and cleared before answering: a request started by the answer can store its own id
  // without losing it here. The explicit clear matters because a moved-from string has no
  // guaranteed content.
  const std::string callbackId = std::move(callBackID_);
  callBackID_.clear();
  const std::string memo = NXPluginParamHelper::getStringValueInDict_forKey(result, "memo");
  const long status = statusOf(result);
  // For example, "resultStatus" "6001" goes out as error 6001 with the memo as its message.
  if (status != kPaid) return toErrorCallback_withSDKError_withMessage(callbackId, status, memo);
  toSucessCallback_withJSON(
      callbackId,
      Json{{"channel", type()}, {"rawdata", JSONWriter::write(result)}, {"description", memo}});
}

void NXAlixPay::handleOpenURL(const Ref<NSNotification>& notification) {
  if (notification == nullptr) return;
  const std::string url = NSString::textOf(notification->object().get());
  const std::optional<PaymentURL> parts = PaymentURL::parse(url);
  const std::string scheme = returnScheme();
  // Any application may open our URLs: only the configured return scheme carries results.
  if (!parts || parts->host != "safepay" || scheme.empty() ||
      !ASCIIText::equalsIgnoringCase(parts->scheme, scheme)) {
    return;
  }
  WeakRef<NXAlixPay> weak = std::static_pointer_cast<NXAlixPay>(self());
  AlipaySDK::defaultService()->processOrderWithPaymentResult_standbyCallback(
      url, [weak](const Json& result) {
        if (auto strong = weak.lock()) strong->handleAlixPayResult(result);
      });
}

void NXAlixPay::installService() {
  UIApplication::sharedApplication()->openURL(setting("alipayAppStoreURL", kAppStoreURL));
}
