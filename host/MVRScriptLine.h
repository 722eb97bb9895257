#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRAppContext.h"

// The page-script lines that drive a frame's script engine:
//   {"js": CODE, "frame"?: ID}   runs CODE as the page's own script in frame ID (the launch
//                                frame by default) and prints {"frame": ID, "js": VALUE} (null
//                                when the value has no JSON form) or {"frame": ID, "jsError":
//                                TEXT}; in a native-rendered page's frame it runs on the
//                                page's script thread, in the page's own context
// and the input kind "webContentCrash" {"frame": ID}: the frame's content process dies.
// A frame that does not exist gets a diagnostic on standard error; the script goes on.
class MVRScriptLine {
 public:
  using Json = nlohmann::ordered_json;

  static bool handles(const Json& line);
  // Empty when the line is well formed, else the reason.
  static std::string check(const Json& line);
  static void perform(const Json& line, const Ref<MVRAppContext>& context,
                      const std::string& launchFrameID);
  static void crashWebContent(const Json& line, const Ref<MVRAppContext>& context);
  // Where the answers go (standard output in the application); nowhere until set.
  static void setOutput(std::function<void(const Json&)> output);
};
