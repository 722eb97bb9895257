// The window plugin's page loading and navigation.
#include "host/KJPathUtil.h"
#include "host/MVRAppContext.h"
#include "host/MVRHTMLDocument.h"
#include "host/MVRPluginResult.h"
#include "host/MVRStrings.h"
#include "host/NXPluginParamHelper.h"
#include "platform/foundation/DeviceNetwork.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "plugins/ui/NXUI.h"

namespace {
using Json = NXUI::Json;

// The result refers into the given value and must not outlive it; a value that is not a string
// yields the shared empty string.
const std::string& text(const Json& value) {
  static const std::string none;
  return value.is_string() ? value.get_ref<const std::string&>() : none;
}

// The named window of a call that has at least two parameter entries.
bool hasValues(const Json& params) {
  return params.is_array() && params.size() >= 2;
}
}  // namespace

// Gives null for a short call as well as for an unknown window, so callers need a single null
// check before they touch the values.
Ref<MVRCoreAppFrame> NXUI::loadingWindowOf(const Json& params) const {
  return hasValues(params) ? windowOf(params) : nullptr;
}

// The values are the address, the address it is relative to, and optional request headers.
void NXUI::JSWindow_load(const Json& params) {
  auto frame = loadingWindowOf(params);
  const Json& values = at(params, 1);
  // Checked before the stop, so a call without an address leaves the window's current loading
  // alone.
  if (frame == nullptr || !at(values, 0).is_string()) return;
  frame->webEngine()->stopLoading();
  const Json& headers = at(values, 2);
  // The second value is cut back by one level to serve as the base address. Headers that are not
  // an object are passed as null.
  frame->loadPage_withBaseURL_additionalHttpHeaders(
      text(at(values, 0)), KJPathUtil::getUpOneLevelUrl(text(at(values, 1))),
      headers.is_object() ? headers : Json());
}

// The values are the document's text and an options object; missing options fall back to an empty
// base address, text/html and utf-8.
void NXUI::JSWindow_loadData(const Json& params) {
  if (!hasValues(params)) return;
  const Json& values = at(params, 1);
  const Json& options = at(values, 1);
  const std::string baseURL =
      NXPluginParamHelper::getStringValueInDict_forKey_defalut(options, "baseURL", "");
  const std::string mimeType =
      NXPluginParamHelper::getStringValueInDict_forKey_defalut(options, "mimeType", "text/html");
  const std::string encoding =
      NXPluginParamHelper::getStringValueInDict_forKey_defalut(options, "encoding", "utf-8");
  auto frame = windowOf(params);
  if (frame == nullptr || !at(values, 0).is_string()) return;
  frame->webEngine()->stopLoading();
  // The text is converted from UTF-8 into the requested encoding, because the frame is told that
  // encoding along with the bytes. If the two differed, the page would be decoded wrongly.
  auto bytes = MVRHTMLDocument::convert(text(at(values, 0)), "UTF-8", encoding);
  // A failed conversion loads nothing, and the earlier loading has been stopped by then.
  if (!bytes) return;
  frame->loadData_MIMEType_textEncodingName_baseURL(std::move(*bytes), mimeType, encoding, baseURL);
}

// Without a network a web page is not reloaded: the window's failed listeners hear of it.
void NXUI::JSWindow_reload(const Json& params) {
  auto frame = loadingWindowOf(params);
  if (frame == nullptr) return;
  frame->webEngine()->stopLoading();
  // Addresses starting with file: need no network, so they are reloaded without asking for
  // reachability.
  if (frame->webEngine()->requestURL().starts_with("file:") || DeviceNetwork::isReachable())
    return frame->reload();
  // The frame is sent as the notification's object, which is where handleWebviewEvent looks for it
  // before calling the failed listeners.
  NSNotificationCenter::defaultCenter().postNotificationName(
      MVRCoreAppFrameLoadFailedNotificationKey, frame);
}

void NXUI::JSWindow_stop(const Json& params) {
  if (auto frame = loadingWindowOf(params)) frame->webEngine()->stopLoading();
}

void NXUI::JSWindow_back(const Json& params) {
  if (auto frame = loadingWindowOf(params)) frame->webEngine()->goBack();
}

void NXUI::JSWindow_forward(const Json& params) {
  if (auto frame = loadingWindowOf(params)) frame->webEngine()->goForward();
}

// The answer goes to the callback id in the first value, as the integer 1 or 0, not through a
// return value. Without a window or a string id no answer is sent. The keep flag is not set, since
// each question gets one answer.
void NXUI::answerHistory(const Json& params, bool forward) {
  auto frame = loadingWindowOf(params);
  const Json& callbackId = at(at(params, 1), 0);
  if (frame == nullptr || !callbackId.is_string()) return;
  const auto& engine = frame->webEngine();
  const bool can = forward ? engine->canGoForward() : engine->canGoBack();
  toCallback_withReslut(
      callbackId.get<std::string>(),
      MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus::OK, can ? 1 : 0)
          ->toJSONString());
}

void NXUI::JSWindow_canBack(const Json& params) {
  answerHistory(params, false);
}

void NXUI::JSWindow_canForward(const Json& params) {
  answerHistory(params, true);
}

void NXUI::JSWindow_clear(const Json& params) {
  if (auto frame = loadingWindowOf(params)) frame->rebulidWebViewWithOptions(Json());
}

// The values are the rule for the frame and the callback id to tell about matching addresses.
void NXUI::JSWindow_overrideUrlLoading(const Json& params) {
  auto frame = loadingWindowOf(params);
  if (frame == nullptr) return;
  const Json& values = at(params, 1);
  frame->overrideUrlLoading(at(values, 0));
  // The listener table doubles as the mark that the observer exists. It is created once and then
  // filled for each window, so a second window does not add a second observer, which would call
  // every page back twice.
  if (!state_.overrideUrlListeners.is_object()) {
    state_.overrideUrlListeners = Json::object();
    // A weak reference keeps the stored observer from holding the plugin alive.
    WeakRef<NXUI> weak = std::static_pointer_cast<NXUI>(shared_from_this());
    state_.observers.push_back(NSNotificationCenter::defaultCenter().addObserverForName(
        MVRCoreAppFrameOverrideUrlLoadingNotificationKey, nullptr,
        [weak](const Ref<NSNotification>& notification) {
          if (auto ui = weak.lock()) ui->handleOverrideUrlLoading(notification);
        }));
  }
  // One callback id is kept for each window and the latest call replaces it. A value that is not a
  // string is stored too, and it silences the window, because handleOverrideUrlLoading skips it.
  state_.overrideUrlListeners[frame->frameID()] = at(values, 1);
}

// Only this application's own windows.
void NXUI::handleOverrideUrlLoading(const Ref<NSNotification>& notification) {
  auto frame = std::dynamic_pointer_cast<MVRCoreAppFrame>(notification->object());
  if (frame == nullptr || frame->appContext() != appContext()) return;
  // Windows that never set an override have no entry and are left at the next check.
  const Json& callbackId = field(state_.overrideUrlListeners, frame->frameID());
  if (!callbackId.is_string()) return;
  const Json& url = field(notification->userInfo(), g_mvr_string_url);
  // The url key is present in every result, with an empty string when the notification brought no
  // string.
  auto result = MVRPluginResult::resultWithStatus(
      MVRCommandStatus::OK, Json{{g_mvr_string_url, url.is_string() ? url : Json("")}});
  // The same callback serves each later address of this window, so it must be kept.
  result->setKeepCallback(true);
  toCallback_withReslut(callbackId.get<std::string>(), result->toJSONString());
}

void NXUI::JSWindow_overrideResourceRequest(const Json& params) {
  auto frame = loadingWindowOf(params);
  auto context = appContext();
  if (frame == nullptr || context == nullptr) return;
  // The rule is filed under the frame's id in a manager that belongs to the application context,
  // not to this plugin.
  context->overrideResourceRuleManager()->addRule_withWebviewKey(at(at(params, 1), 0),
                                                                 frame->frameID());
}

void NXUI::JSWindow_test(const Json& params) {
  if (auto frame = loadingWindowOf(params)) frame->test(at(at(params, 1), 0));
}
