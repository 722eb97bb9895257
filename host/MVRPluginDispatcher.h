#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRCoreAppFrame.h"

class NXPlugin;

// The road of a page call: the feature table gives the class, the frame keeps one plugin
// per feature (made by class name through the runtime on first use), and the action plus
// a colon names the method, which must be one the class offers to pages. Anything else is
// answered here and never reaches a module.
class MVRPluginDispatcher {
 public:
  using Json = nlohmann::ordered_json;

  // An asynchronous call; the module answers through the callback id it reads. Unknown
  // features and actions answer an error to the callback id in the first argument.
  // Arguments are taken by value: a caller that is done with them moves them into the call.
  static void exec(const Ref<MVRCoreAppFrame>& frame, const std::string& feature,
                   const std::string& action, Json arguments);
  // A synchronous call: the UTF-8 text of a JSON value ("null" for an unknown action).
  static std::string execSync(const Ref<MVRCoreAppFrame>& frame, const std::string& feature,
                              const std::string& action, Json arguments);

  // The frame's plugin for a feature, made on first use; null when it cannot be made.
  static Ref<NXPlugin> pluginFor(const Ref<MVRCoreAppFrame>& frame, const std::string& feature);
};
