#pragma once

#include <map>
#include <string>

#include "platform/objc/objc.h"

// Native-page modules adopt the protocol "WXModuleProtocol". Page-callable methods of
// modules and components are published by class methods "wx_export_method_<n>" (and
// "wx_export_method_sync_<n>") that answer the selector name of the method.
class WXModuleProtocol {
 public:
  struct Export {
    SEL selector;
    bool sync;
  };
  // Method name (the selector text without its arguments) -> selector, for a class.
  static std::map<std::string, Export> exportedMethods(Class cls);
};
