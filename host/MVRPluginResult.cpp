#include "host/MVRPluginResult.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MVRPluginResult) {
  builder.method<&MVRPluginResult::toJSONString>("toJSONString")
      .method<&MVRPluginResult::setKeepCallback>("setKeepCallback:");
}

Ref<MVRPluginResult> MVRPluginResult::resultWithStatus(MVRCommandStatus status, Json message) {
  auto result = objc_new<MVRPluginResult>();
  result->status_ = status;
  result->message_ = std::move(message);
  return result;
}

Ref<MVRPluginResult> MVRPluginResult::resultWithStatus_messageAsDictionary(MVRCommandStatus status,
                                                                           Json dictionary) {
  return resultWithStatus(status, dictionary.is_object() ? std::move(dictionary) : Json::object());
}

Ref<MVRPluginResult> MVRPluginResult::resultWithStatus_messageAsArray(MVRCommandStatus status,
                                                                      Json array) {
  return resultWithStatus(status, array.is_array() ? std::move(array) : Json::array());
}

Ref<MVRPluginResult> MVRPluginResult::resultWithStatus_messageAsInt(MVRCommandStatus status,
                                                                    long value) {
  return resultWithStatus(status, value);
}

Ref<MVRPluginResult> MVRPluginResult::resultWithStatus_messageAsString(MVRCommandStatus status,
                                                                       const std::string& text) {
  return resultWithStatus(status, text);
}

Ref<MVRPluginResult> MVRPluginResult::resultWithStatus_messageToErrorObject_withMessage(
    MVRCommandStatus status, long code, const std::string& message) {
  return resultWithStatus(status, Json{{"code", code}, {"message", message}});
}

std::string MVRPluginResult::toJSONString() const {
  Json envelope{{"status", static_cast<int>(status_)},
                {"message", message_},
                {"keepCallback", keepCallback_}};
  // Invalid UTF-8 from native sources is replaced rather than failing the whole answer.
  return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}
