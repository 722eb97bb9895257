#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

enum class MVRCommandStatus : int { OK = 1, ERROR = 2 };

// One answer to a page call: a status and one payload. Kept-open results let a callback id
// receive many answers (streams, watches, connections).
class MVRPluginResult final : public NSObject {
  OBJC_CLASS(MVRPluginResult, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<MVRPluginResult> resultWithStatus(MVRCommandStatus status, Json message);
  static Ref<MVRPluginResult> resultWithStatus_messageAsDictionary(MVRCommandStatus status,
                                                                   Json dictionary);
  static Ref<MVRPluginResult> resultWithStatus_messageAsArray(MVRCommandStatus status, Json array);
  static Ref<MVRPluginResult> resultWithStatus_messageAsInt(MVRCommandStatus status, long value);
  static Ref<MVRPluginResult> resultWithStatus_messageAsString(MVRCommandStatus status,
                                                               const std::string& text);
  // The error object {"code": code, "message": message}.
  static Ref<MVRPluginResult> resultWithStatus_messageToErrorObject_withMessage(
      MVRCommandStatus status, long code, const std::string& message);

  MVRCommandStatus status() const { return status_; }
  const Json& message() const { return message_; }
  bool keepCallback() const { return keepCallback_; }
  void setKeepCallback(bool keep) { keepCallback_ = keep; }

  // Exactly {"status":S,"message":PAYLOAD,"keepCallback":BOOL}.
  std::string toJSONString() const;
  // The same text for a payload the caller holds, with no result object in between.
  static std::string JSONStringFor(MVRCommandStatus status, const Json& message, bool keepCallback);

 private:
  MVRCommandStatus status_ = MVRCommandStatus::OK;
  Json message_;
  bool keepCallback_ = false;
};
