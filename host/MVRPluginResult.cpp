/*
 * Builds answers for pages and writes them as JSON text. The typed factories all end in
 * resultWithStatus, which fills the object. toJSONString passes its fields to the static
 * JSONStringFor, so both routes give the same text. A result closes its callback unless
 * setKeepCallback is called before the text is made.
 */
#include "host/MVRPluginResult.h"

#include "platform/foundation/JSONWriter.h"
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
  // A payload of another type becomes {}, so the message is an object whatever the caller passed.
  return resultWithStatus(status, dictionary.is_object() ? std::move(dictionary) : Json::object());
}

Ref<MVRPluginResult> MVRPluginResult::resultWithStatus_messageAsArray(MVRCommandStatus status,
                                                                      Json array) {
  // Likewise, anything but an array becomes [].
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
  return JSONStringFor(status_, message_, keepCallback_);
}

// Written straight into one string: this runs once for every answer a page receives.
std::string MVRPluginResult::JSONStringFor(MVRCommandStatus status, const Json& message,
                                           bool keepCallback) {
  std::string text;
  // The fixed parts take at most 44 characters with a one-digit status, leaving about 20 for the
  // payload before the string must grow.
  text.reserve(64);
  text += R"({"status":)";
  JSONWriter::appendInteger(text, static_cast<int>(status));
  text += R"(,"message":)";
  // The payload goes in as nested JSON, not as a quoted string: OK with [1] gives
  // {"status":1,"message":[1],"keepCallback":false}.
  JSONWriter::append(text, message);
  text += keepCallback ? R"(,"keepCallback":true})" : R"(,"keepCallback":false})";
  return text;
}
