/*
 * Turns a plugin's values into answer text and carries that text to the page. The asynchronous
 * helpers build a status envelope through MVRPluginResult and meet in toCallback_withReslut, which
 * hands it to the frame; the synchronous ones just return their text. Error helpers fill in a
 * missing message from the virtual errorMsgWithCode, so a module's own wording reaches the page.
 * The frame, the app context and the last presented controller are held weakly, so a plugin keeps
 * none of them alive. Answers are dropped until setJSFrameContext has given the plugin a frame.
 */
#include "host/NXPlugin.h"

#include <string_view>

#include "host/MVRAppContext.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/JSONWriter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(NXPlugin) {
  builder.method<&NXPlugin::initWithWebView_withAppContxt>("initWithWebView:withAppContxt:")
      .method<&NXPlugin::errorMsgWithCode>("errorMsgWithCode:");
}

Ref<NSObject> NXPlugin::initWithWebView_withAppContxt(const Ref<NSObject>&,
                                                      const Ref<MVRAppContext>& appContext) {
  // `init` runs before the context is stored, so an override of it finds appContext() empty unless
  // setAppContext was called earlier. The frame is not set here at all.
  init();
  appContext_ = appContext;
  return self();
}

namespace {

// U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
std::string escapeLineSeparators(std::string text) {
  // The two separators share their first two bytes, so one search finds candidates for both and
  // the third byte decides.
  constexpr std::string_view kLead = "\xE2\x80";
  std::size_t at = text.find(kLead);
  if (at == std::string::npos) return text;
  std::string out;
  // Each replacement puts six characters in place of three bytes, so the 8 spare bytes cover two
  // separators before the text may have to grow.
  out.reserve(text.size() + 8);
  std::size_t from = 0;
  // `from` marks the first byte not yet copied. For the bytes a, E2 80 A8, b: `at` is 1, "a" and
  // the escape are appended, `from` becomes 4, and the final append adds "b".
  for (; at != std::string::npos; at = text.find(kLead, at + 1)) {
    // A lead at the very end of the text has no third byte; the zero stands in for it and matches
    // neither separator.
    const char last = at + 2 < text.size() ? text[at + 2] : '\0';
    // Another character with this lead, such as the ellipsis E2 80 A6, is passed over. `from`
    // stays put, so its bytes are copied with the next stretch.
    if (last != '\xA8' && last != '\xA9') continue;
    out.append(text, from, at - from).append(last == '\xA8' ? "\\u2028" : "\\u2029");
    from = at + 3;
    at += 2;
  }
  return out.append(text, from, std::string::npos);
}

}  // namespace

std::string NXPlugin::resultWithNull() {
  return "null";
}
std::string NXPlugin::resultWithUndefined() {
  return "undefined";
}
std::string NXPlugin::resultWithBool(bool value) {
  return value ? "true" : "false";
}
std::string NXPlugin::resultWithInt(long value) {
  return std::to_string(value);
}
std::string NXPlugin::resultWithDouble(double value) {
  // Goes through the JSON writer so that a number reads the same here as inside a larger JSON
  // answer.
  std::string text;
  JSONWriter::appendDouble(text, value);
  return text;
}

// A page evaluates these answers as script, where older engines end a string literal at a raw
// U+2028 or U+2029 (line terminators there, legal in JSON): they go escaped, wherever they sit
// in the text (only strings can hold them).
std::string NXPlugin::resultWithString(const std::string& value) {
  std::string text;
  JSONWriter::appendString(text, value);
  return escapeLineSeparators(std::move(text));
}

std::string NXPlugin::resultWithArray(const Json& array) {
  // Anything but an array, null included, is answered as an empty array, so the page can loop over
  // the result without testing it.
  return resultWithJSON(array.is_array() ? array : Json::array());
}

std::string NXPlugin::resultWithJSON(const Json& value) {
  return escapeLineSeparators(JSONWriter::write(value));
}

void NXPlugin::toCallback_withReslut(const std::string& callbackId, std::string resultJSON) const {
  if (callbackId.empty()) return;
  // Locking the weak frame gives a strong reference that lasts through the delivery; a frame that
  // is already gone gives null and the answer is dropped.
  if (Ref<MVRCoreAppFrame> frame = JSFrameContext())
    frame->deliverCallback(callbackId, std::move(resultJSON));
}

void NXPlugin::sendResult(const std::string& callbackId, const Ref<MVRPluginResult>& result) const {
  // The result is serialised at this point, so whatever is set on it must be set before this call.
  // It must not be null, even when the callback id is empty.
  toCallback_withReslut(callbackId, result->toJSONString());
}

void NXPlugin::toSucessCallback_withJSON(const std::string& callbackId, const Json& payload) const {
  toSucessCallback_withJSON_keepCallback(callbackId, payload, false);
}

void NXPlugin::toSucessCallback_withJSON_keepCallback(const std::string& callbackId,
                                                      const Json& payload,
                                                      bool keepCallback) const {
  // toCallback_withReslut makes the same test; doing it here first saves serialising a payload
  // that nobody would receive.
  if (callbackId.empty()) return;
  toCallback_withReslut(
      callbackId, MVRPluginResult::JSONStringFor(MVRCommandStatus::OK, payload, keepCallback));
}

void NXPlugin::toSucessCallback_withString_keepCallback(const std::string& callbackId,
                                                        const std::string& text,
                                                        bool keepCallback) const {
  if (callbackId.empty()) return;
  toCallback_withReslut(callbackId,
                        MVRPluginResult::JSONStringFor(MVRCommandStatus::OK, text, keepCallback));
}

void NXPlugin::toErrorCallback_withCode(const std::string& callbackId, long code) const {
  // The call is virtual: a module that overrides errorMsgWithCode has its own text sent for its
  // own codes.
  toErrorCallback_withCode_withMessage(callbackId, code, errorMsgWithCode(code));
}

void NXPlugin::toErrorCallback_withCode_withMessage(const std::string& callbackId, long code,
                                                    const std::string& message) const {
  sendResult(callbackId, MVRPluginResult::resultWithStatus_messageToErrorObject_withMessage(
                             MVRCommandStatus::ERROR, code, message));
}

void NXPlugin::toErrorCallback_withCode_withMessage_withResult_keepCallback(
    const std::string& callbackId, long code, const std::string& message,
    const std::string& resultJSON, bool keepCallback) const {
  // A braced list of pairs that each start with a string becomes a JSON object, not an array, so
  // "result" can be added by key below.
  Json payload{{"code", code}, {"message", message}};
  Json carried = JSONReader::parse(resultJSON);
  if (!carried.is_discarded()) payload["result"] = std::move(carried);
  auto result = MVRPluginResult::resultWithStatus(MVRCommandStatus::ERROR, std::move(payload));
  // Has to come before sendResult, which writes the flag into the text it delivers.
  result->setKeepCallback(keepCallback);
  sendResult(callbackId, result);
}

void NXPlugin::toErrorCallback_withNSError(const std::string& callbackId,
                                           const Ref<NSError>& error) const {
  // A failure without an error object still answers, so the page is not left waiting. The base
  // table has no entry for -99, so it reads "Unknown error" unless a module overrides it.
  if (error == nullptr) return toErrorCallback_withCode(callbackId, -99);
  toErrorCallback_withCode_withMessage(callbackId, error->code(), error->localizedDescription());
}

void NXPlugin::toErrorCallback_withSDKError_withMessage(const std::string& callbackId, long sdkCode,
                                                        const std::string& message) const {
  // The SDK's code is looked up in the plugin's own table. With the base table, code 7 and an
  // empty message give "Unknown error", and the help page, when set, is added to that text too.
  std::string text = message.empty() ? errorMsgWithCode(sdkCode) : message;
  if (!sdkErrorURL_.empty()) text += " (see " + sdkErrorURL_ + ")";
  toErrorCallback_withCode_withMessage(callbackId, sdkCode, text);
}

void NXPlugin::toSucessCallback_withInt_keepCallback(const std::string& callbackId, long value,
                                                     bool keepCallback) const {
  if (callbackId.empty()) return;
  toCallback_withReslut(
      callbackId, MVRPluginResult::JSONStringFor(MVRCommandStatus::OK, Json(value), keepCallback));
}

Ref<UIViewController> NXPlugin::rootViewController() const {
  Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
  return window == nullptr ? nullptr : window->rootViewController();
}

void NXPlugin::presentViewController_animated_completion(const Ref<UIViewController>& controller,
                                                         bool animated,
                                                         std::function<void()> completion) {
  // A controller that already presents refuses a second page: go to the top of the chain.
  Ref<UIViewController> presenter = rootViewController();
  // Stops at the controller that presents nothing: if the root presents A and A presents B, B
  // becomes the presenter. Without a root the loop does not start.
  while (presenter != nullptr && presenter->presentedViewController() != nullptr)
    presenter = presenter->presentedViewController();
  // Nothing is shown and nothing is recorded in this case, and the completion does not run.
  if (presenter == nullptr || controller == nullptr) return;
  // The style is read when the presentation starts, so it has to be set before the call below.
  controller->setModalPresentationStyle(UIModalPresentationFullScreen);
  presented_ = controller;
  presenter->presentViewController_animated_completion(controller, animated, std::move(completion));
}

void NXPlugin::dismissViewControllerAnimated_completion(bool animated,
                                                        std::function<void()> completion) {
  // The weak reference is cleared before the dismissal, not after it, so a completion that
  // presents another page does not have its new record wiped. A second dismissal in a row finds
  // nothing and goes straight to its completion.
  Ref<UIViewController> presented = presented_.lock();
  presented_.reset();
  Ref<UIViewController> presenter =
      presented == nullptr ? nullptr : presented->presentingViewController();
  // Covers a controller that was never presented, has been freed, or was already dismissed in some
  // other way. Callers can rely on the completion in all three cases.
  if (presenter == nullptr) {
    // Calling an empty std::function throws, and callers may pass none.
    if (completion) completion();
    return;
  }
  // The presenter is asked, not the presented controller: in UIKit a controller that itself
  // presents another would dismiss only that one and stay on screen.
  presenter->dismissViewControllerAnimated_completion(animated, std::move(completion));
}

std::string NXPlugin::errorMsgWithCode(long code) const {
  switch (code) {
    case -1:
      return "Bad argument or failed operation";
    case -2:
      return "Cancelled by the user";
    case -3:
      return "Not available or not supported";
    case -4:
      return "File missing or nothing to process";
    case -5:
      return "Media cannot be opened or converted";
    case -6:
      return "Network error while loading media";
    case -7:
      return "Payment channel not configured";
    case -8:
      return "Payment application not installed";
    case -100:
      return "Outside service failed";
    // Takes every code not listed, so the text is never empty: positive codes and the gap from -9
    // to -99 all end here.
    default:
      return "Unknown error";
  }
}

// The hooks do nothing here, so a plugin overrides just the ones it needs and loses nothing by not
// calling the base.
void NXPlugin::onAppFrameWillClose(const Ref<MVRCoreAppFrame>&) {}
void NXPlugin::onAppFrameDidShow(const Ref<MVRCoreAppFrame>&) {}
void NXPlugin::onAppFrameDidHidden(const Ref<MVRCoreAppFrame>&) {}
void NXPlugin::onAppStarted(const Json&) {}
void NXPlugin::onAppEnterBackground() {}
void NXPlugin::onAppClose() {}
void NXPlugin::onAppTerminate() {}
void NXPlugin::onAppUpgradesNoClose() {}
void NXPlugin::onReset() {}
void NXPlugin::onNeedLayout() {}
