#pragma once

#include <string>

#include "platform/objc/ClassBuilder.h"

// The map SDK's services object: the application's service key and whether requests go over
// HTTPS. The key is a secret of the application: it is never logged or described.
class AMapServices : public NSObject {
  OBJC_CLASS(AMapServices, NSObject);

  static Ref<AMapServices> sharedServices();
  static void resetForTesting();

  const std::string& apiKey() const { return apiKey_; }
  void setApiKey(std::string key) { apiKey_ = std::move(key); }
  bool enableHTTPS() const { return enableHTTPS_; }
  void setEnableHTTPS(bool enable) { enableHTTPS_ = enable; }
  std::string description() const override { return "<AMapServices>"; }

 private:
  std::string apiKey_;
  bool enableHTTPS_ = true;
};
