#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/NSObject.h"

// One entry of the feature table: the module's class name, and the classes it adds on by key
// ({"class": CLASS, "extends": {KEY: CLASS}}, or just "CLASS"). Anything else names no class.
class MVRPluginInfo final : public NSObject {
  OBJC_CLASS(MVRPluginInfo, NSObject);
  using Json = nlohmann::ordered_json;

  static Ref<MVRPluginInfo> infoWithEntry(const Json& entry);

  const std::string& className() const { return className_; }
  // An object (empty when the entry has none).
  const Json& extends() const { return extends_; }

 private:
  std::string className_;
  Json extends_ = Json::object();
};
