#pragma once

#include <nlohmann/json.hpp>
#include <string>

// Results of native-page module and component methods: {"type": "success"|"fail",
// "code": 0 or the error code, "data" or "msg"}.
class ZVOrvoCallbackUtility {
 public:
  using Json = nlohmann::ordered_json;

  static Json success();
  static Json successResult(const Json& data);
  static Json errorResult(long code);
  static Json errorResult_errorMessage(long code, const std::string& message);
  static Json errorMessageWithPluginName_SDKName_SDKErrorCode_SDKErrorMessage(
      const std::string& plugin, const std::string& sdk, long sdkCode, const std::string& message);
};

// The key of a result's kind.
extern const char* const zv_orvo_callback_type;
