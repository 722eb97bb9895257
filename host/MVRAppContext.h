#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRAppInfo.h"
#include "host/MVRAppWindow.h"
#include "host/MVRResourceRuleManager.h"
#include "platform/graphics/UIColor.h"

// The running application: where it lives, its window of frames, the feature table
// (feature name -> plugin class name, or {"class": CLASS, "extends": {KEY: CLASS}}), its
// settings and its package's info dictionary.
class MVRAppContext final : public NSObject {
  OBJC_CLASS(MVRAppContext, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<MVRAppContext> make(Ref<MVRAppInfo> appInfo, Json featureList, Json settings);

  const Ref<MVRAppInfo>& appInfo() const { return appInfo_; }
  const Ref<MVRAppWindow>& appWindow() const { return appWindow_; }
  const Json& featureList() const { return featureList_; }
  // The plugin class name of a feature (the entry's text, or its "class"); empty when the
  // table does not name it.
  std::string classNameForFeature(const std::string& feature) const;
  // The "extends" object of a feature's entry (the classes a module adds on, by key); an empty
  // object for any other entry.
  Json getPuginExtend(const std::string& feature) const;
  // Info.plist of the package (MVRInfoDictionary), read on first use. Any thread.
  const Json& infoDictionary() const;
  const Json& settings() const { return settings_; }
  // A streamed application loads its pages over the network rather than from its package.
  bool isStreamApp() const { return settings_.value("streamApp", false); }

  // What the pages change while the application runs. Safe from any thread.
  bool splashClosed() const;
  void doCloseSplashscreen();
  // The web views' agent: the device's browser agent with the host's marker until a page
  // sets its own. With `check` the marker is appended when the agent lacks it.
  std::string userAgent() const;
  void setCustumUserArgent_check(const std::string& agent, bool check);
  // The colour behind the status bar; null until a page sets one.
  Ref<UIColor> statusBarColor() const;
  void setStatusBarColor(const Ref<UIColor>& color);
  // The style the application last applied (UIStatusBarStyle numbering).
  long statusBarStyle() const;
  void setStatusBarStyle(long style);

  static constexpr const char* kUserAgentMarker = "Orvo/1.0";

  // The window opened second (the first after the launch window), or null.
  Ref<MVRCoreAppFrame> secondWebview() const;
  // A window a page creates, made by the application window (see MVRAppWindow).
  Ref<MVRCoreAppFrame> createWebview_withOptions(const std::string& url,
                                                 const Ref<H5CoreWebviewCreateOptins>& options);
  // The windows' resource override rules, made with the context.
  const Ref<MVRResourceRuleManager>& overrideResourceRuleManager() const { return resourceRules_; }

 private:
  Ref<MVRAppInfo> appInfo_;
  Ref<MVRAppWindow> appWindow_;
  Json featureList_ = Json::object();
  Json settings_ = Json::object();
  mutable std::once_flag infoRead_;
  mutable Json infoDictionary_ = Json::object();
  mutable std::mutex stateLock_;
  bool splashClosed_ = false;
  std::string userAgent_;
  Ref<UIColor> statusBarColor_;
  long statusBarStyle_ = 0;
  Ref<MVRResourceRuleManager> resourceRules_ = objc_new<MVRResourceRuleManager>();
};
