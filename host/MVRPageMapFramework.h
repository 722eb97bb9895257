#pragma once

#include <string>

#include "host/MVRScriptContext.h"
#include "platform/objc/NSObject.h"

class MVRCoreAppFrame;

// The page script framework's map part, run first in each new page context of an
// application that offers the page map API (feature "Maps"): `window` (the global object),
// `window.qiro.maps` with the classes the map scripts make (`Point`, `__SearchPoiResult__`,
// `__SearchRouteResult__`) and `__bridge__.execCallback(id, payload)`, which hands the id and
// the payload (as JSON) to the frame: one "mapCallback" entry each.
class MVRPageMapFramework {
 public:
  static const std::string& script();
  // Whether the frame's application offers the page map API.
  static bool isWanted(const Ref<MVRCoreAppFrame>& frame);
  // The native side of `execCallback` for the frame's contexts.
  static void connect(MVRScriptContext::Page& page, const Ref<MVRCoreAppFrame>& frame);
};
