#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/objc/NSObject.h"

// Everything the window plugin keeps between page calls. The tables are made on first use
// (null until then) and live until the plugin is released. Main thread only.
struct NXUIState {
  using Json = nlohmann::ordered_json;

  // Event name -> ordered list of the window ids listened to (an id may repeat).
  Json eventListeners;
  // Key event name -> number of page registrations still active.
  Json keyEventCallback;
  // View id -> a view a page made inside a window.
  std::map<std::string, Ref<NSObject>> windowAppendView;
  // Window id -> callback ids of its pull-to-refresh (at most 10).
  Json refeshCBTrack;
  // Window id -> the callback id that decides its address changes.
  Json overrideUrlListeners;
  // A back-key registration made before the calling window finished loading.
  bool addJsBackKeyHandleAfterLoad = false;
  // Every notification observation; all end when the plugin is released.
  std::vector<Ref<NSObject>> observers;
};
