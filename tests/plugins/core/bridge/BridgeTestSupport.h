// Page calls into the bridge module through the host's road, answers parsed back to JSON.
#pragma once

#include <gtest/gtest.h>

#include "host/MVRPluginDispatcher.h"
#include "plugins/core/bridge/NXInvocation.h"
#include "tests/harness/TestApp.h"

using Json = nlohmann::ordered_json;

inline Json bridgeFeatures() {
  return Json{{"Invocation", "NXInvocation"}};
}

// The synchronous answer as JSON; an answer that is not JSON ("undefined") as its text.
inline Json bridgeCall(TestApp& app, const std::string& action, Json arguments,
                       const std::string& frame = "main") {
  std::string answer = app.callSync("Invocation." + action, std::move(arguments), frame);
  Json value = Json::parse(answer, nullptr, false);
  return value.is_discarded() ? Json(answer) : value;
}

// The id of a new object of the class.
inline std::string bridgeNew(TestApp& app, const std::string& className,
                             const std::string& frame = "main") {
  Json record = bridgeCall(app, "__newObject", Json{className}, frame);
  return record.is_object() && record["value"].is_string() ? record["value"].get<std::string>()
                                                           : "";
}

inline Ref<NXInvocation> bridgeModule(TestApp& app, const std::string& frame = "main") {
  return std::dynamic_pointer_cast<NXInvocation>(
      MVRPluginDispatcher::pluginFor(app.frame(frame), "Invocation"));
}

template <class T>
Ref<T> bridgeObject(TestApp& app, const std::string& key, const std::string& frame = "main") {
  return std::dynamic_pointer_cast<T>(bridgeModule(app, frame)->objectForKey(key));
}

inline Json descriptor(const std::string& type, Json value) {
  return Json{{"type", type}, {"value", std::move(value)}};
}
