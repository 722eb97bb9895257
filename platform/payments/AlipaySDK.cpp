/*
 * Simulates handing payment orders to Alipay and routing the answers back. An order is recorded
 * and kept as the single pending one, along with whether the application could be opened. An
 * answer for the application route travels as an opened URL and is expected back through the
 * result-processing method, which completes the order; the page route calls the callback directly.
 * State lives in one shared service without locking.
 */
#include "platform/payments/AlipaySDK.h"

#include <cstdio>

#include "platform/foundation/JSONReader.h"
#include "platform/foundation/JSONWriter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/NSString.h"
#include "platform/payments/PaymentURL.h"
#include "platform/uikit/UIApplication.h"

OBJC_IMPLEMENT(AlipaySDK) {
  builder.classMethod<&AlipaySDK::defaultService>("defaultService");
}

namespace {
Ref<AlipaySDK>& shared() {
  static auto* service = new Ref<AlipaySDK>;
  return *service;
}
}  // namespace

Ref<AlipaySDK> AlipaySDK::defaultService() {
  if (shared() == nullptr) shared() = objc_new<AlipaySDK>();
  return shared();
}

// Drops the shared service with its orders and pending callback; the next `defaultService` call
// creates an empty one.
void AlipaySDK::resetForTesting() {
  shared() = nullptr;
}

void AlipaySDK::payOrder_fromScheme_callback(const std::string& orderStr,
                                             const std::string& schemeStr,
                                             CompletionBlock completion) {
  const bool inApplication = UIApplication::sharedApplication()->canOpenURL("alipay://");
  orders_.push_back(orderStr);
  pending_ = Pending{schemeStr, std::move(completion), inApplication};
  // The order text carries the trade and its signature: only its size is shown.
  std::fprintf(stderr, "alipay: order of %zu bytes handed to the %s\n", orderStr.size(),
               inApplication ? "Alipay application" : "payment page");
}

void AlipaySDK::processOrderWithPaymentResult_standbyCallback(const std::string& resultUrl,
                                                              CompletionBlock completion) {
  const std::optional<PaymentURL> url = PaymentURL::parse(resultUrl);
  if (!url || url->host != "safepay") return;
  // The query is one escaped JSON text, not name and value pairs, so it is decoded whole.
  auto text = PercentEncoding::decode(url->query);
  const Json result = text ? JSONReader::parse(*text) : Json(nullptr);
  if (!result.is_object()) return;
  CompletionBlock callback = std::move(completion);
  // An order waiting on the payment page is left alone here, and the result goes to `completion`.
  if (pending_ && pending_->inApplication) {
    callback = std::move(pending_->callback);
    pending_.reset();
  }
  if (callback) callback(result);
}

bool AlipaySDK::answerPendingOrder(const Json& result) {
  if (!pending_) return false;
  // A result that is no object becomes an empty one; the URL route would otherwise ignore it and
  // leave the order waiting.
  const Json dictionary = result.is_object() ? result : Json::object();
  // The order stays pending on this route, since its callback is looked up when the URL is
  // processed.
  if (pending_->inApplication) {
    UIApplication::sharedApplication()->simulateOpenURL(
        NSString::make(resultURL(pending_->scheme, dictionary)), nullptr);
    return true;
  }
  // Cleared before the callback runs, so an order placed from inside the callback is not wiped
  // afterwards.
  CompletionBlock callback = std::move(pending_->callback);
  pending_.reset();
  if (callback) callback(dictionary);
  return true;
}

std::string AlipaySDK::resultURL(const std::string& scheme, const Json& result) {
  return scheme + "://safepay/?" + PaymentURL::escape(JSONWriter::write(result));
}
