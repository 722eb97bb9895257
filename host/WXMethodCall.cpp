/*
 * Pairs a page's call with its answers: each answer starts as a copy of the target, so the page
 * can tell which component or module it came from, and leaves through WXSDKEngine::post.
 */
#include "host/WXMethodCall.h"

#include "host/WXSDKEngine.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(WXMethodCall) {}

Ref<WXMethodCall> WXMethodCall::make(Json target, std::string method, Json arguments) {
  auto call = objc_new<WXMethodCall>();
  call->target_ = std::move(target);
  call->method_ = std::move(method);
  // Anything but an array leaves the empty default, so argumentAt gives null at every position.
  if (arguments.is_array()) call->arguments_ = std::move(arguments);
  return call;
}

const WXMethodCall::Json& WXMethodCall::argumentAt(std::size_t index) const {
  static const Json none;
  return index < arguments_.size() ? arguments_[index] : none;
}

void WXMethodCall::callback(const Json& result, bool keepAlive) const {
  Json line = target_;
  line["method"] = method_;
  line["result"] = result;
  line["keepAlive"] = keepAlive;
  WXSDKEngine::post(std::move(line));
}

void WXMethodCall::answerValue() const {
  Json line = target_;
  line["method"] = method_;
  line["value"] = value_;
  WXSDKEngine::post(std::move(line));
}
