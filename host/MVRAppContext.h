#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRAppInfo.h"
#include "host/MVRAppWindow.h"

// The running application: where it lives, its window of frames, the feature table
// (feature name -> plugin class name) and its settings.
class MVRAppContext final : public NSObject {
  OBJC_CLASS(MVRAppContext, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<MVRAppContext> make(Ref<MVRAppInfo> appInfo, Json featureList, Json settings);

  const Ref<MVRAppInfo>& appInfo() const { return appInfo_; }
  const Ref<MVRAppWindow>& appWindow() const { return appWindow_; }
  const Json& featureList() const { return featureList_; }
  // The plugin class name of a feature; empty when the table does not name it.
  std::string classNameForFeature(const std::string& feature) const;
  const Json& settings() const { return settings_; }
  // A streamed application loads its pages over the network rather than from its package.
  bool isStreamApp() const { return settings_.value("streamApp", false); }

 private:
  Ref<MVRAppInfo> appInfo_;
  Ref<MVRAppWindow> appWindow_;
  Json featureList_ = Json::object();
  Json settings_ = Json::object();
};
