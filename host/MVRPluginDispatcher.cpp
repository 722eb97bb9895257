/*
 * Turns a page's feature and action names into a message sent to a plugin object. Both entry
 * points go through pluginFor, then actionMethod, then compare the method's type string with two
 * known signatures before sending, so a method of another shape is not called. They differ in how
 * they answer: exec reports a refusal through the callback id, while execSync returns text in
 * every case.
 */
#include "host/MVRPluginDispatcher.h"

#include <cstdio>

#include "host/MVRAppContext.h"
#include "host/NXPlugin.h"
#include "platform/objc/MessageSend.h"

namespace {
// Actions a page may reach: exported, and taking exactly one call object.
const char* asyncTypes() {
  // Interned once, so a signature is compared by pointer. The encoding reads: void result, self,
  // selector, one object.
  static const char* const types = objc_internTypes("v@:@");
  return types;
}
const char* syncTypes() {
  // As above but with an object result, which the sends below receive as a std::string.
  static const char* const types = objc_internTypes("@@:@");
  return types;
}

Method actionMethod(const Ref<NXPlugin>& plugin, const std::string& action) {
  if (plugin == nullptr || action.empty()) return nullptr;
  SEL sel = sel_lookup(action + ":");  // never interns a page-given name
  Method method = objc_lookUpMethod(plugin.get(), sel);
  // A method that exists but is not exported looks the same to callers as a missing one.
  return method != nullptr && method->exported ? method : nullptr;
}

// Empty when the first argument is missing or not a string; refuse then has nowhere to send an
// answer.
std::string callbackIdOf(const nlohmann::ordered_json& arguments) {
  if (!arguments.is_array() || arguments.empty() || !arguments[0].is_string()) return "";
  return arguments[0].get<std::string>();
}

void refuse(const Ref<MVRCoreAppFrame>& frame, const std::string& call,
            const nlohmann::ordered_json& arguments) {
  std::fprintf(stderr, "host: no page action %s\n", call.c_str());
  std::string callbackId = callbackIdOf(arguments);
  if (callbackId.empty()) return;
  // The page receives {"status":2,"message":{"code":-3,"message":"Not available or not
  // supported"},"keepCallback":false}.
  auto result = MVRPluginResult::resultWithStatus_messageToErrorObject_withMessage(
      MVRCommandStatus::ERROR, -3, "Not available or not supported");
  frame->deliverCallback(callbackId, result->toJSONString());
}
}  // namespace

Ref<NXPlugin> MVRPluginDispatcher::pluginFor(const Ref<MVRCoreAppFrame>& frame,
                                             const std::string& feature) {
  // Checked before the lookup, so a closed frame gets null even for a plugin it already holds.
  if (frame == nullptr || frame->isClosed()) return nullptr;
  if (auto existing = frame->pluginForFeature(feature)) {
    // A plugin that let go of its frame (a finished page of its own) answers this call there.
    if (existing->JSFrameContext() == nullptr) existing->setJSFrameContext(frame);
    return existing;
  }
  auto context = frame->appContext();
  if (context == nullptr) return nullptr;
  Class cls = NSClassFromString(context->classNameForFeature(feature));
  if (cls == nullptr) return nullptr;
  // The table may name a class that is not a plugin; the cast then gives null.
  auto plugin = std::dynamic_pointer_cast<NXPlugin>(class_createInstance(cls));
  if (plugin == nullptr) return nullptr;
  plugin->initWithWebView_withAppContxt(nullptr, context);
  plugin->setJSFrameContext(frame);
  plugin->setAppContext(context);
  plugin->setName(feature);
  // Stored only once it is set up, so later calls for this feature find it ready.
  frame->setPlugin(feature, plugin);
  return plugin;
}

void MVRPluginDispatcher::exec(const Ref<MVRCoreAppFrame>& frame, const std::string& feature,
                               const std::string& action, Json arguments) {
  if (frame == nullptr) return;
  auto plugin = pluginFor(frame, feature);
  Method method = actionMethod(plugin, action);
  // Also covers a null plugin, for which actionMethod gives null.
  if (method == nullptr) return refuse(frame, feature + "." + action, arguments);
  SEL sel = method->name;
  const char* types = method->types;
  if (types != asyncTypes() && types != syncTypes())
    return refuse(frame, feature + "." + action, arguments);
  // Arguments are moved away here, so both refusals, which read the callback id from them, must
  // come earlier.
  auto call = NXMethod::make(std::move(arguments), frame->frameID());
  if (types == asyncTypes()) {
    objc_msgSend<void>(plugin, sel, call);
  } else {
    // The returned text is dropped: exec has no result to carry it.
    objc_msgSend<std::string>(plugin, sel, call);
  }
}

std::string MVRPluginDispatcher::execSync(const Ref<MVRCoreAppFrame>& frame,
                                          const std::string& feature, const std::string& action,
                                          Json arguments) {
  if (frame == nullptr) return NXPlugin::resultWithNull();
  auto plugin = pluginFor(frame, feature);
  Method method = actionMethod(plugin, action);
  auto call = NXMethod::make(std::move(arguments), frame->frameID());
  std::string answer = NXPlugin::resultWithNull();
  if (method != nullptr && method->types == syncTypes()) {
    answer = objc_msgSend<std::string>(plugin, method->name, call);
  } else if (method != nullptr && method->types == asyncTypes()) {
    objc_msgSend<void>(plugin, method->name, call);
    // The method ran but has no value to give, which is kept distinct from the null of a refused
    // call.
    answer = NXPlugin::resultWithUndefined();
  } else {
    std::fprintf(stderr, "host: no page action %s.%s\n", feature.c_str(), action.c_str());
  }
  // Refused calls are recorded too, with their null answer.
  if (frame->recordsSyncAnswers()) frame->recordSyncAnswer(feature + "." + action, answer);
  return answer;
}
