#pragma once

#include <nlohmann/json.hpp>
#include <string>

// What a native view reports its events to (its script context, the plugin that made it):
// a success answer with `payload` on `callbackId` in the web view `webviewID`. Main thread.
class NXNativeViewContext {
 public:
  virtual ~NXNativeViewContext() = default;
  virtual void toSucessCallback_inWebview_withJSON_keepCallback(
      const std::string& callbackId, const std::string& webviewID,
      const nlohmann::ordered_json& payload, bool keepCallback) = 0;
};
