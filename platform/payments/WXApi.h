#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/payments/BaseReq.h"

// Stand-in of the WeChat OpenSDK. WeChat counts as installed when the device has an
// application for the "weixin" scheme. A request handed over is recorded and waits for the
// world's answer (`answerPendingRequest`), which comes back as WeChat would send it: the
// open URL "APPID://pay/?errCode=N&returnKey=K" (or "APPID://launchMiniProgram/?errCode=N&
// extMsg=M") handed to the application delegate, and through `handleOpenURL:delegate:` a
// response object to the delegate's `onResp:` (protocol "WXApiDelegate"). Universal links
// "LINK/APPID/pay/?..." under the registered link are read the same way. Main thread only.
class WXApi final : public NSObject {
  OBJC_CLASS(WXApi, NSObject);
  using Json = nlohmann::ordered_json;

  // Answers whether the application id is usable (not empty).
  static bool registerApp_universalLink(const std::string& appid, const std::string& universalLink);
  static bool isWXAppInstalled();
  static std::string getWXAppInstallUrl();
  // Hands the request to WeChat when the application is registered and WeChat installed;
  // `completion` learns on a later turn of the main queue whether it was handed over. A new
  // request replaces one still waiting.
  static void sendReq_completion(const Ref<BaseReq>& req, std::function<void(bool)> completion);
  // Reads an answer addressed to the registered application id and sends the response to
  // `delegate`'s `onResp:`; answers whether the URL was WeChat's.
  static bool handleOpenURL_delegate(const Ref<NSObject>& url, const Ref<NSObject>& delegate);
  // The same for a universal link (the activity's URL text) under the registered link.
  static bool handleOpenUniversalLink_delegate(const Ref<NSObject>& userActivity,
                                               const Ref<NSObject>& delegate);

  // The world answers the waiting request ({"errCode", "returnKey" | "extMsg"}); false when
  // none waits.
  static bool answerPendingRequest(const Json& result);
  // The requests handed over so far, in order.
  static const std::vector<Ref<BaseReq>>& handedOverRequests();
  // The URL WeChat opens to answer a request of the registered application.
  static std::string responseURL(const Ref<BaseReq>& request, const Json& result);
  static void resetForTesting();
};
