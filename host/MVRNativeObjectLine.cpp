/*
 * Carries one script step to a native object: it finds the frame, the feature's plugin there, that
 * plugin's object table and the object filed under the id, then runs the operation by name.
 * `handles` claims the step and `check` vets its fields. `perform` reads those fields without
 * testing them, so it must follow a check that passed.
 */
#include "host/MVRNativeObjectLine.h"

#include <cstdio>

#include "host/MVRAppWindow.h"
#include "host/MVRCoreAppFrame.h"
#include "host/MVRJSOperable.h"
#include "host/MVRPluginDispatcher.h"
#include "host/NXPlugin.h"

bool MVRNativeObjectLine::handles(const Json& line) {
  return line.is_object() && line.contains("object");
}

std::string MVRNativeObjectLine::check(const Json& line) {
  auto text = [&](const char* key) { return line.contains(key) && line[key].is_string(); };
  if (!text("feature") || !text("object") || !text("op")) {
    return "an object call names a \"feature\", an \"object\" and an \"op\"";
  }
  if (line.contains("args") && !line["args"].is_array()) return "\"args\" is an array";
  if (line.contains("sync") && !line["sync"].is_boolean()) return "\"sync\" is true or false";
  if (line.contains("frame") && !line["frame"].is_string()) return "\"frame\" is a frame id";
  return "";
}

void MVRNativeObjectLine::perform(const Json& line, const Ref<MVRAppContext>& context,
                                  const std::string& launchFrameID) {
  const std::string feature = line["feature"], uuid = line["object"], op = line["op"];
  auto frame = context->appWindow()->getFrameByID(line.value("frame", launchFrameID));
  // Each lookup passes null on to the next, so the one test of `object` below covers them all.
  // Past that test `frame` is known to be set.
  auto plugin = frame != nullptr ? MVRPluginDispatcher::pluginFor(frame, feature) : nullptr;
  auto* table = dynamic_cast<MVRNativeObjectTable*>(plugin.get());
  MVRJSOperable* object = table != nullptr ? table->nativeObjectForUUID(uuid) : nullptr;
  if (object == nullptr) {
    std::fprintf(stderr, "host: no native object %s of %s\n", uuid.c_str(), feature.c_str());
    return;
  }
  auto value = object->performJSOperation(op, line.value("args", Json::array()));
  if (!value) std::fprintf(stderr, "host: %s has no operation %s\n", uuid.c_str(), op.c_str());
  // An operation the object does not have still gets its sync answer, built from a JSON null.
  if (line.value("sync", false)) {
    frame->recordSyncAnswer(feature + "." + uuid + "." + op,
                            NXPlugin::resultWithJSON(value.value_or(Json())));
  }
}
