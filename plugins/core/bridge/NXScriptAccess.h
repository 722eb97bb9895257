#pragma once

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/objc/Runtime.h"

// What the script bridge may reach: classes marked script-visible at registration, or named
// in the application's "scriptClasses" setting, and of those only the methods registered as
// script-visible (own or inherited). Everything else answers as if it did not exist, so a page
// cannot call native-only methods of host or module classes.
class NXScriptAccess {
 public:
  using Json = nlohmann::ordered_json;

  // `settings`: the application's settings (null for none), kept alive by the access.
  explicit NXScriptAccess(std::shared_ptr<const Json> settings) : settings_(std::move(settings)) {}

  bool reachesClass(Class cls) const;
  // A class object reaches through its class; any other object through its own class.
  bool reachesObject(id object) const;
  // The script-visible method that `cls` answers for `sel`, or null.
  static Method method(Class cls, SEL sel);
  static bool isScriptVisible(Method method) { return method != nullptr && method->scriptVisible; }

 private:
  bool namedInSettings(const std::string& name) const;

  std::shared_ptr<const Json> settings_;
};
