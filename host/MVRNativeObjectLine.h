#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "host/MVRAppContext.h"

// The page-script line that drives a native object a page created:
//   {"feature": F, "object": UUID, "op": OP, "args": [...], "sync"?: true, "frame"?: ID}
// calls OP on the object filed under UUID by the feature's plugin of that frame. A sync call
// prints {"frame": ID, "sync": "F.UUID.OP", "value": V}. An unknown feature, object or
// operation gets a diagnostic on standard error.
class MVRNativeObjectLine {
 public:
  using Json = nlohmann::ordered_json;

  static bool handles(const Json& line);
  static std::string check(const Json& line);
  static void perform(const Json& line, const Ref<MVRAppContext>& context,
                      const std::string& launchFrameID);
};
