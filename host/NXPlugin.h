#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include <functional>

#include "host/MVRPluginResult.h"
#include "host/NXMethod.h"
#include "platform/foundation/NSError.h"

class MVRAppContext;
class MVRCoreAppFrame;
class UIViewController;

// Base of every page plugin. The host makes one instance per (frame, feature) by class name
// and calls the action a page names with one NXMethod. Answers go back through the callback
// helpers (delivered on the main thread, from any thread) or, for a synchronous action, as
// the UTF-8 text of a JSON value built by the result helpers.
class NXPlugin : public NSObject {
  OBJC_CLASS(NXPlugin, NSObject);
  using Json = nlohmann::ordered_json;

  // The host's initialiser; overrides call the base first. It runs `init`.
  virtual Ref<NSObject> initWithWebView_withAppContxt(const Ref<NSObject>& webView,
                                                      const Ref<MVRAppContext>& appContext);

  Ref<MVRAppContext> appContext() const { return appContext_.lock(); }
  void setAppContext(const Ref<MVRAppContext>& context) { appContext_ = context; }
  Ref<MVRCoreAppFrame> JSFrameContext() const { return frame_.lock(); }
  void setJSFrameContext(const Ref<MVRCoreAppFrame>& frame) { frame_ = frame; }
  // The feature name the module serves under, its display text, the page it shows on
  // failures, and the help page of the outside SDK it wraps (named by SDK errors).
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& content() const { return content_; }
  void setContent(std::string content) { content_ = std::move(content); }
  const std::string& errorURL() const { return errorURL_; }
  void setErrorURL(std::string url) { errorURL_ = std::move(url); }
  const std::string& sdkErrorURL() const { return sdkErrorURL_; }
  void setSdkErrorURL(std::string url) { sdkErrorURL_ = std::move(url); }

  // Synchronous answers.
  static std::string resultWithNull();
  static std::string resultWithUndefined();
  static std::string resultWithBool(bool value);
  static std::string resultWithInt(long value);
  static std::string resultWithDouble(double value);
  static std::string resultWithString(const std::string& value);
  static std::string resultWithArray(const Json& array);
  static std::string resultWithJSON(const Json& value);

  // Asynchronous answers. A missing callback id or a closed frame drops the answer.
  // By value, so a large answer can be moved all the way into the frame.
  void toCallback_withReslut(const std::string& callbackId, std::string resultJSON) const;
  void toSucessCallback_withJSON(const std::string& callbackId, const Json& payload) const;
  void toSucessCallback_withJSON_keepCallback(const std::string& callbackId, const Json& payload,
                                              bool keepCallback) const;
  // A text payload as it is: {"status":1,"message":TEXT,"keepCallback":KEEP}.
  void toSucessCallback_withString_keepCallback(const std::string& callbackId,
                                                const std::string& text, bool keepCallback) const;
  void toErrorCallback_withCode(const std::string& callbackId, long code) const;
  void toErrorCallback_withCode_withMessage(const std::string& callbackId, long code,
                                            const std::string& message) const;
  // An error that also carries an answer: {"code", "message", "result": the JSON value of
  // `resultJSON` (left out when it is not JSON)}.
  void toErrorCallback_withCode_withMessage_withResult_keepCallback(const std::string& callbackId,
                                                                    long code,
                                                                    const std::string& message,
                                                                    const std::string& resultJSON,
                                                                    bool keepCallback) const;
  void toErrorCallback_withNSError(const std::string& callbackId, const Ref<NSError>& error) const;
  // An outside SDK's own code: the message (the code's text when empty), followed by the SDK's
  // help page when the module gave one: "MESSAGE (see URL)".
  void toErrorCallback_withSDKError_withMessage(const std::string& callbackId, long sdkCode,
                                                const std::string& message) const;
  void sendResult(const std::string& callbackId, const Ref<MVRPluginResult>& result) const;
  // A number payload: {"status":1,"message":VALUE,"keepCallback":KEEP}.
  void toSucessCallback_withInt_keepCallback(const std::string& callbackId, long value,
                                             bool keepCallback) const;

  // Pages of the plugin's own. The key window's root view controller (null without one).
  Ref<UIViewController> rootViewController() const;
  // Full screen over the root view controller, or over what it already presents; nothing
  // without a root. Main thread.
  void presentViewController_animated_completion(const Ref<UIViewController>& controller,
                                                 bool animated, std::function<void()> completion);
  // Dismisses what this plugin presented last (with whatever it presents in turn); the
  // completion runs at once when nothing is presented.
  void dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion);

  // The text of an error code; modules override it for their own codes and pass on others.
  virtual std::string errorMsgWithCode(long code) const;

  // Life-cycle hooks, called by the host.
  virtual void onAppFrameWillClose(const Ref<MVRCoreAppFrame>& frame);
  virtual void onAppFrameDidShow(const Ref<MVRCoreAppFrame>& frame);
  virtual void onAppFrameDidHidden(const Ref<MVRCoreAppFrame>& frame);
  virtual void onAppStarted(const Json& options);
  virtual void onAppEnterBackground();
  virtual void onAppClose();
  virtual void onAppTerminate();
  virtual void onAppUpgradesNoClose();
  virtual void onReset();
  virtual void onNeedLayout();

 private:
  WeakRef<MVRAppContext> appContext_;
  WeakRef<MVRCoreAppFrame> frame_;
  WeakRef<UIViewController> presented_;
  std::string name_;
  std::string content_;
  std::string errorURL_;
  std::string sdkErrorURL_;
};
