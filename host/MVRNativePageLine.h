#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRAppContext.h"

// The page-script lines that build and drive a native-rendered page's components (see
// WXComponentManager), in the frame "frame" names or, without one, the native-rendered page
// opened last:
//   {"element": TYPE, "ref": R, "frame"?: ID, "attrs"?: {}, "style"?: {"left", "top",
//    "width", "height"}, "events"?: [NAME...], "parent"?: R, "index"?: N}   a new component
//   {"ref": R, "attrs" | "style" | "addEvent" | "removeEvent": ...}          changes to it
//   {"ref": R, "remove": true}                                                 removal
//   {"ref": R, "call": METHOD, "args"?: [...]}       one of its exported methods
//   {"module": NAME, "call": METHOD, "args"?: [...]} a module's exported method
// What goes wrong (no such frame, ref, class or method) is a diagnostic on standard error;
// the script goes on.
class MVRNativePageLine {
 public:
  using Json = nlohmann::ordered_json;

  static bool handles(const Json& line);
  // Empty when the line is well formed, else the reason.
  static std::string check(const Json& line);
  static void perform(const Json& line, const Ref<MVRAppContext>& context);
};
