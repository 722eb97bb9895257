/*
 * Supplies the script that sets up the page's map objects and the native end of its callback.
 * `connect` puts a handler into the page description, and the script passes the payload of
 * `execCallback` to it as JSON text.
 */
#include "host/MVRPageMapFramework.h"

#include "host/MVRAppContext.h"
#include "host/MVRCoreAppFrame.h"

// A payload JSON cannot carry (undefined, a function) goes as null; one with a cycle throws
// in the page, as JSON.stringify does.
const std::string& MVRPageMapFramework::script() {
  // The script takes `__mapCallback__` as the argument `post` and then deletes the global, so
  // later page scripts reach it through `execCallback`. An existing `qiro` object is kept, but its
  // `maps` is replaced.
  static const std::string text = R"JS((function (global, post) {
  global.window = global;
  var qiro = global.qiro = global.qiro || {};
  function Point(longitude, latitude) {
    this.longitude = longitude;
    this.latitude = latitude;
  }
  function Position() {}
  function Route(startPoint, endPoint) {
    this.startPoint = startPoint;
    this.endPoint = endPoint;
  }
  function SearchPoiResult() {}
  function SearchRouteResult() {}
  qiro.maps = {
    Point: Point,
    Position: Position,
    Route: Route,
    __SearchPoiResult__: SearchPoiResult,
    __SearchRouteResult__: SearchRouteResult,
    __bridge__: {
      execCallback: function (id, payload) {
        var text = JSON.stringify(payload);
        post(String(id), text === undefined ? 'null' : text);
      }
    }
  };
})(this, this.__mapCallback__);
delete this.__mapCallback__;
)JS";
  return text;
}

bool MVRPageMapFramework::isWanted(const Ref<MVRCoreAppFrame>& frame) {
  auto context = frame != nullptr ? frame->appContext() : nullptr;
  return context != nullptr && !context->classNameForFeature("Maps").empty();
}

void MVRPageMapFramework::connect(MVRScriptContext::Page& page, const Ref<MVRCoreAppFrame>& frame) {
  // Held weakly, so the handler does not keep the frame alive; a callback that comes after the
  // frame has gone is dropped.
  WeakRef<MVRCoreAppFrame> weakFrame = frame;
  page.mapCallback = [weakFrame](const std::string& callbackId, const std::string& argsJSON) {
    if (auto owner = weakFrame.lock()) owner->deliverMapCallback(callbackId, argsJSON);
  };
}
