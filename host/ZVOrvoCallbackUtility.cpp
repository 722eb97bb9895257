/*
 * Builds the JSON results that module methods hand back. The success and failure variants each
 * extend one base form, so the key order and field names stay the same.
 */
#include "host/ZVOrvoCallbackUtility.h"

const char* const zv_orvo_callback_type = "type";

using Json = ZVOrvoCallbackUtility::Json;

Json ZVOrvoCallbackUtility::success() {
  return Json{{zv_orvo_callback_type, "success"}, {"code", 0}};
}

// For 5 this gives {"type":"success","code":0,"data":5}.
Json ZVOrvoCallbackUtility::successResult(const Json& data) {
  Json result = success();
  result["data"] = data;
  return result;
}

Json ZVOrvoCallbackUtility::errorResult(long code) {
  return errorResult_errorMessage(code, "Operation failed");
}

Json ZVOrvoCallbackUtility::errorResult_errorMessage(long code, const std::string& message) {
  return Json{{zv_orvo_callback_type, "fail"}, {"code", code}, {"msg", message}};
}

// The code is fixed at -100 and the SDK's own code appears only in the text: "P", "S", 7 and "no"
// give "[P:S:7]no".
Json ZVOrvoCallbackUtility::errorMessageWithPluginName_SDKName_SDKErrorCode_SDKErrorMessage(
    const std::string& plugin, const std::string& sdk, long sdkCode, const std::string& message) {
  return errorResult_errorMessage(
      -100, "[" + plugin + ":" + sdk + ":" + std::to_string(sdkCode) + "]" + message);
}
