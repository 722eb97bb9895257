#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

// One page call of a native-page component's or module's exported method. Exported methods
// are instance methods taking exactly this object (type "v@:@"): an asynchronous method
// answers through `callback` (zero or more times, any thread), a synchronous one sets `value`
// before it returns.
class WXMethodCall : public NSObject {
  OBJC_CLASS(WXMethodCall, NSObject);
  using Json = nlohmann::ordered_json;

  // `target`: {"instance", "ref"} or {"instance", "module"}; `method`: the exported name.
  static Ref<WXMethodCall> make(Json target, std::string method, Json arguments);

  // The page's arguments (an array); a missing position reads as null.
  const Json& arguments() const { return arguments_; }
  const Json& argumentAt(std::size_t index) const;
  const std::string& method() const { return method_; }

  // Sends {..target, "method", "result", "keepAlive"} to the page.
  void callback(const Json& result, bool keepAlive) const;
  void setValue(Json value) { value_ = std::move(value); }
  // Sends {..target, "method", "value"} to the page: the host's answer of a synchronous call.
  void answerValue() const;

 private:
  Json target_;
  std::string method_;
  Json arguments_ = Json::array();
  Json value_;
};
