#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

// The resource override rules pages give for their windows, kept per window id. The host
// loads no sub-resources of a page, so the rules are only recorded. Main thread only.
class MVRResourceRuleManager : public NSObject {
  OBJC_CLASS(MVRResourceRuleManager, NSObject);
  using Json = nlohmann::ordered_json;

  // Replaces the window's rules with these (as the page gave them).
  void addRule_withWebviewKey(const Json& rules, const std::string& webviewKey);
  // Null when the window has none.
  const Json& rulesForWebviewKey(const std::string& webviewKey) const;

 private:
  std::map<std::string, Json> rules_;
};
