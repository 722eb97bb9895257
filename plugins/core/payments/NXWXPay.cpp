/*
 * Pays through WeChat: checks an order, sends it as a `PayReq`, and answers the page when the
 * response arrives. `init` finds the application id, registers it, and makes this object the
 * handler for incoming WeChat links. Those links enter through the two `zvpelvar_` methods, which
 * pass them to the SDK with this object as delegate, and the SDK reports back through `onResp`.
 * The callback id waits in `callBackID_` between the hand-over and that response. An empty
 * `urlScheme_` marks a channel that is not configured.
 */
#include "plugins/core/payments/NXWXPay.h"

#include <cstdlib>

#include "host/MVRCore.h"
#include "host/MVRInfoDictionary.h"
#include "host/NXPluginParamHelper.h"
#include "host/ZVLocalizable.h"
#include "host/ZVPelvarHandleMediator.h"
#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NumberCast.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/payments/PayReq.h"
#include "platform/payments/PayResp.h"
#include "platform/payments/PaymentURL.h"
#include "platform/payments/WXApi.h"
#include "platform/payments/WXLaunchMiniProgramResp.h"
#include "platform/uikit/UIApplication.h"

OBJC_IMPLEMENT(NXWXPay) {
  builder.adopts("WXApiDelegate")
      .adopts("ZVPelvarHandleProtocol")
      .method<&NXWXPay::onResp>("onResp:")
      .method<&NXWXPay::zvpelvar_handleOpenURL>("zvpelvar_handleOpenURL:")
      .method<&NXWXPay::zvpelvar_handleOpenUniversalLink>("zvpelvar_handleOpenUniversalLink:");
}

namespace {
constexpr const char* kHelpURL =
    "https://developers.weixin.qq.com/doc/oplatform/Mobile_App/WeChat_Pay/iOS.html";
constexpr long kAppidMismatch = 9;

std::string text(const nlohmann::ordered_json& dict, const char* key) {
  return NXPluginParamHelper::getStringValueInDict_forKey(dict, key);
}

// A number, or a text read as a number; 0 otherwise. WeChat takes it as 32 unsigned bits.
uint32_t timestampOf(const nlohmann::ordered_json& order) {
  auto found = order.find("timestamp");
  if (found == order.end()) return 0;
  // The number 1700000000 and the text "1700000000" give the same value, which fits in 32 unsigned
  // bits (at most 4294967295). Text without a leading number gives 0.
  if (found->is_number()) return nx_numberAs<uint32_t>(*found);
  if (!found->is_string()) return 0;
  return nx_saturate<uint32_t>(std::strtod(found->get_ref<const std::string&>().c_str(), nullptr));
}

// Checks the JSON type and not just the presence: a "partnerid" of 123 fails, while an empty text
// passes.
bool allTexts(const nlohmann::ordered_json& order) {
  for (const char* key : {"partnerid", "prepayid", "package", "noncestr", "sign"}) {
    auto found = order.find(key);
    if (found == order.end() || !found->is_string()) return false;
  }
  return true;
}
}  // namespace

Ref<NSObject> NXWXPay::init() {
  NXPlatby::init();
  setType("wxpay");
  setDescription(ZVLocalizable::devLocalizedStringForKey("WeChat"));
  setSdkErrorURL(NXPluginParamHelper::getStringValue_defalut(
      MVRCore::Instance()->settings()->item("wxpayHelpURL"), kHelpURL));
  const Json& info = MVRInfoDictionary::main();
  const Json weixin = NXPluginParamHelper::getJSONValueInDict_forKey(info, "weixin");
  std::string appid = text(weixin, "appid");
  wxUniversalLink_ = text(weixin, "UniversalLinks");
  if (appid.empty()) appid = MVRInfoDictionary::firstURLSchemeNamed(info, "weixin");
  if (wxUniversalLink_.empty()) wxUniversalLink_ = MVRCore::Instance()->getUniversalLink();
  // `urlScheme_` stays empty here, which later makes `request` answer -7 and `JSDict` skip the
  // registration.
  if (appid.empty()) return self();
  urlScheme_ = appid;
  registerWithWeChat();
  ZVPelvarHandleMediator::sharedMediator()->registerWXHandler(self());
  return self();
}

// Also refreshes the ready flag, so it follows whether WeChat is installed at the time of the
// call.
void NXWXPay::registerWithWeChat() {
  WXApi::registerApp_universalLink(urlScheme_, wxUniversalLink_);
  setServiceReady(WXApi::isWXAppInstalled());
}

NXWXPay::Json NXWXPay::JSDict() {
  // Registers again whenever the channels are listed, so a page sees WeChat as ready after it was
  // installed while the application was running.
  if (!urlScheme_.empty()) registerWithWeChat();
  return NXPlatby::JSDict();
}

void NXWXPay::request(Ref<NXMethod> method) {
  // A copy, because an order given as text is replaced by its parsed form on the next line.
  Json order = method->getArgumentAtIndex(1);
  if (order.is_string()) order = JSONReader::parse(order.get_ref<const std::string&>());
  if (!order.is_object() || !allTexts(order)) return;
  const std::string callbackId = NXPluginParamHelper::getStringValue(method->getArgumentAtIndex(2));
  const std::string appid = text(order, "appid");
  // Has to come before the comparison below, which needs a configured id. An order without "appid"
  // skips that comparison; with "wx12ab" configured, "WX12AB" passes and "wx99" is answered with
  // 9.
  if (urlScheme_.empty()) return toErrorCallback_withCode(callbackId, -7);
  if (!appid.empty() && !ASCIIText::equalsIgnoringCase(appid, urlScheme_)) {
    return toErrorCallback_withCode(callbackId, kAppidMismatch);
  }
  if (!WXApi::isWXAppInstalled()) return toErrorCallback_withCode(callbackId, -8);
  // Repeated just before the hand-over so that the response to this payment is delivered to this
  // object.
  ZVPelvarHandleMediator::sharedMediator()->registerWXHandler(self());
  sendPayment(order, callbackId);
}

void NXWXPay::sendPayment(const Json& order, const std::string& callbackId) {
  auto payment = objc_new<PayReq>();
  payment->openID = text(order, "appid");
  payment->partnerId = text(order, "partnerid");
  payment->prepayId = text(order, "prepayid");
  payment->package = text(order, "package");
  payment->nonceStr = text(order, "noncestr");
  payment->timeStamp = timestampOf(order);
  payment->sign = text(order, "sign");
  WeakRef<NXWXPay> weak = std::static_pointer_cast<NXWXPay>(self());
  // The id travels in the closure and is stored only once WeChat has taken the request, so a
  // refused payment leaves an earlier waiting callback in place. The weak reference lets the
  // channel go away in the meantime.
  WXApi::sendReq_completion(payment, [weak, callbackId](bool handedOver) {
    auto strong = weak.lock();
    if (strong == nullptr) return;
    if (!handedOver) return strong->toErrorCallback_withCode(callbackId, -1);
    strong->callBackID_ = callbackId;
  });
}

void NXWXPay::onResp(const Ref<BaseResp>& response) {
  // Taken before the answer goes out, so a repeated response finds an empty id and cannot answer
  // the same callback twice.
  const std::string callbackId = std::move(callBackID_);
  callBackID_.clear();
  if (auto payment = std::dynamic_pointer_cast<PayResp>(response)) {
    // Error code 0 means paid; a code such as -2 is passed to the page unchanged, with an empty
    // message.
    if (payment->errCode != 0) {
      return toErrorCallback_withSDKError_withMessage(callbackId, payment->errCode, "");
    }
    return toSucessCallback_withJSON(callbackId,
                                     Json{{"channel", type()}, {"rawdata", payment->returnKey}});
  }
  auto launch = std::dynamic_pointer_cast<WXLaunchMiniProgramResp>(response);
  // A mini program's answer is not a payment: its text goes to the host's mediator and no callback
  // is answered.
  if (launch != nullptr && launch->errCode == 0) {
    ZVPelvarHandleMediator::setLaunchFromWXReq(launch->extMsg);
  }
}

bool NXWXPay::zvpelvar_handleOpenURL(const Ref<NSObject>& url) {
  return WXApi::handleOpenURL_delegate(url, self());
}

bool NXWXPay::zvpelvar_handleOpenUniversalLink(const Ref<NSObject>& userActivity) {
  return WXApi::handleOpenUniversalLink_delegate(userActivity, self());
}

void NXWXPay::installService() {
  const std::string address = WXApi::getWXAppInstallUrl();
  // Parsed only as a check, so an address that is not a URL is not opened.
  if (PaymentURL::parse(address)) UIApplication::sharedApplication()->openURL(address);
}

std::string NXWXPay::errorMsgWithCode(long code) const {
  // Code 9 is this channel's own and gets its text here; the base class words the others.
  if (code != kAppidMismatch) return NXPlatby::errorMsgWithCode(code);
  return ZVLocalizable::devLocalizedStringForKey(
      "The payment appid configured in Quillwright mainifest.json is inconsistent with the appid "
      "used to generate the order. If it is KQ debugging, please package it online");
}
