/*
 * Simulates the WeChat SDK's round trip from request to delegate callback. An app registers its id
 * first; a request is then accepted if WeChat can be opened, and becomes the pending one.
 * Answering it builds a URL under the app id and opens it in the application, whose handler is
 * expected to pass it to one of the URL methods here. These check that the URL belongs to the
 * registered app, rebuild a response object from its fields and send it to the delegate as
 * `onResp:`. All of this shares one registration record.
 */
#include "platform/payments/WXApi.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/foundation/ASCIIText.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NumberCast.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSString.h"
#include "platform/objc/Protocol.h"
#include "platform/payments/PayReq.h"
#include "platform/payments/PayResp.h"
#include "platform/payments/PaymentURL.h"
#include "platform/payments/WXLaunchMiniProgramReq.h"
#include "platform/payments/WXLaunchMiniProgramResp.h"
#include "platform/uikit/UIApplication.h"

OBJC_IMPLEMENT(WXApi) {
  builder.classMethod<&WXApi::isWXAppInstalled>("isWXAppInstalled")
      .classMethod<&WXApi::getWXAppInstallUrl>("getWXAppInstallUrl")
      .classMethod<&WXApi::registerApp_universalLink>("registerApp:universalLink:")
      .classMethod<&WXApi::handleOpenURL_delegate>("handleOpenURL:delegate:")
      .classMethod<&WXApi::handleOpenUniversalLink_delegate>("handleOpenUniversalLink:delegate:");
}

namespace {
// Built during static initialisation for its side effect of registering the protocol. "v@:@" is a
// void method with receiver, selector and one object argument.
[[maybe_unused]] Protocol* const kWXApiDelegate =
    ProtocolBuilder("WXApiDelegate").optional("onReq:", "v@:@").optional("onResp:", "v@:@").build();

// The kinds are lower case because they are compared with a parsed host, which is lowered:
// "launchMiniProgram" in a URL arrives as "launchminiprogram".
constexpr const char* kPayKind = "pay";
constexpr const char* kMiniProgramKind = "launchminiprogram";

// `pending` is the one request awaiting an answer, while `handedOver` collects every accepted
// request.
struct Registration {
  std::string appid;
  std::string universalLink;
  Ref<BaseReq> pending;
  std::vector<Ref<BaseReq>> handedOver;
};

Registration& state() {
  static auto* registration = new Registration;
  return *registration;
}

// An empty link stays empty, which lets the caller still recognise that no link was registered.
std::string withTrailingSlash(std::string link) {
  if (!link.empty() && link.back() != '/') link += '/';
  return link;
}

// Null for an unknown kind. A missing field reads as empty text.
Ref<BaseResp> responseFor(const std::string& kind,
                          const std::map<std::string, std::string>& fields) {
  auto field = [&fields](const char* name) {
    auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
  };
  Ref<BaseResp> response;
  if (kind == kPayKind) {
    auto pay = objc_new<PayResp>();
    pay->returnKey = field("returnKey");
    response = pay;
  } else if (kind == kMiniProgramKind) {
    auto launch = objc_new<WXLaunchMiniProgramResp>();
    launch->extMsg = field("extMsg");
    response = launch;
  } else {
    return nullptr;
  }
  // `strtol` gives 0 for empty text, so an absent error code counts as success; "-2" gives -2.
  response->errCode = static_cast<int>(std::strtol(field("errCode").c_str(), nullptr, 10));
  return response;
}

// The result tells whether the URL was understood, not what the delegate did with the response.
bool deliver(const std::string& kind, const PaymentURL& url, const Ref<NSObject>& delegate) {
  Ref<BaseResp> response = responseFor(kind, url.fields());
  if (response == nullptr) return false;
  objc_msgSend<void>(delegate.get(), sel_registerName("onResp:"), Ref<NSObject>(response));
  return true;
}
}  // namespace

bool WXApi::registerApp_universalLink(const std::string& appid, const std::string& universalLink) {
  if (appid.empty()) return false;
  state().appid = appid;
  state().universalLink = universalLink;
  return true;
}

bool WXApi::isWXAppInstalled() {
  return UIApplication::sharedApplication()->canOpenURL("weixin://");
}

std::string WXApi::getWXAppInstallUrl() {
  return "https://itunes.apple.com/cn/app/id414478124";
}

void WXApi::sendReq_completion(const Ref<BaseReq>& req, std::function<void(bool)> completion) {
  // Needs a request, an earlier registration and an installed WeChat. A refused request leaves the
  // pending one untouched.
  const bool handedOver = req != nullptr && !state().appid.empty() && isWXAppInstalled();
  if (handedOver) {
    state().pending = req;
    state().handedOver.push_back(req);
    // The request carries the order and its signature: only its kind is shown.
    std::fprintf(stderr, "wechat: %s handed to WeChat\n", object_getClassName(req.get()).c_str());
  }
  if (!completion) return;
  // The completion runs later from the main queue, also after a refusal, so it does not run inside
  // this call.
  dispatch_async(dispatch_get_main_queue(),
                 [completion = std::move(completion), handedOver] { completion(handedOver); });
}

// The scheme has to be the registered app id. Parsing lowers the scheme, so an id such as "wx1A"
// only matches without regard to case.
bool WXApi::handleOpenURL_delegate(const Ref<NSObject>& url, const Ref<NSObject>& delegate) {
  const std::optional<PaymentURL> parts = PaymentURL::parse(NSString::textOf(url.get()));
  if (!parts || state().appid.empty() ||
      !ASCIIText::equalsIgnoringCase(parts->scheme, state().appid)) {
    return false;
  }
  return deliver(parts->host, *parts, delegate);
}

bool WXApi::handleOpenUniversalLink_delegate(const Ref<NSObject>& userActivity,
                                             const Ref<NSObject>& delegate) {
  const std::string link = withTrailingSlash(state().universalLink);
  const std::string text = NSString::textOf(userActivity.get());
  const std::string prefix = link + state().appid + "/";
  if (link.empty() || state().appid.empty() || !text.starts_with(prefix)) return false;
  const std::optional<PaymentURL> parts =
      PaymentURL::parse(state().appid + "://" + text.substr(prefix.size()));
  return parts && deliver(parts->host, *parts, delegate);
}

bool WXApi::answerPendingRequest(const Json& result) {
  // Moving out empties the slot before the URL is opened, so a request sent from the delegate's
  // handler becomes the new pending one and is kept.
  Ref<BaseReq> request = std::move(state().pending);
  if (request == nullptr) return false;
  UIApplication::sharedApplication()->simulateOpenURL(
      NSString::make(responseURL(request, result.is_object() ? result : Json::object())), nullptr);
  return true;
}

const std::vector<Ref<BaseReq>>& WXApi::handedOverRequests() {
  return state().handedOver;
}

std::string WXApi::responseURL(const Ref<BaseReq>& request, const Json& result) {
  // A missing or non-string value becomes empty text instead of raising a JSON type error.
  auto text = [&result](const char* key) {
    auto found = result.find(key);
    return found != result.end() && found->is_string() ? found->get<std::string>() : "";
  };
  const long code = result.contains("errCode") ? nx_numberAs<int>(result["errCode"]) : 0;
  std::string url = state().appid + "://";
  if (std::dynamic_pointer_cast<WXLaunchMiniProgramReq>(request) != nullptr) {
    url += "launchMiniProgram/?extMsg=" + PaymentURL::escape(text("extMsg"));
  } else {
    url += "pay/?returnKey=" + PaymentURL::escape(text("returnKey"));
  }
  return url + "&errCode=" + std::to_string(code);
}

// Also forgets the app id, so requests and returned URLs are refused until the app registers
// again.
void WXApi::resetForTesting() {
  state() = Registration{};
}
