/*
 * Holds the two name tables that pages are built from and the single outlet for what they send
 * back. Class names are resolved at lookup, not at registration, so a class need not exist when
 * its name is registered. The tables have no lock and rely on main-thread use; only the outlet is
 * guarded, because post may come from other threads.
 */
#include "host/WXSDKEngine.h"

#include <map>
#include <mutex>

#include "host/WXComponent.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSThread.h"
#include "platform/objc/Runtime.h"

namespace {
using Json = nlohmann::ordered_json;

std::map<std::string, std::string>& components() {
  // Never destroyed, so it stays usable while other statics are torn down at exit.
  static auto* table = new std::map<std::string, std::string>;
  return *table;
}
std::map<std::string, std::string>& modules() {
  static auto* table = new std::map<std::string, std::string>;
  return *table;
}

void registerAll(std::map<std::string, std::string>& table, const Json& entries) {
  if (!entries.is_object()) return;
  for (const auto& [name, className] : entries.items()) {
    if (className.is_string()) table[name] = className.get<std::string>();
  }
}

Class classNamed(const std::map<std::string, std::string>& table, const std::string& name) {
  auto found = table.find(name);
  return found == table.end() ? nullptr : NSClassFromString(found->second);
}

std::mutex& outputLock() {
  static std::mutex lock;
  return lock;
}
WXSDKEngine::Output& output() {
  static auto* sink = new WXSDKEngine::Output;
  return *sink;
}
}  // namespace

void WXSDKEngine::registerComponent(const std::string& type, const std::string& className) {
  components()[type] = className;
}

void WXSDKEngine::registerModule(const std::string& name, const std::string& className) {
  modules()[name] = className;
}

void WXSDKEngine::registerComponents(const Json& entries) {
  registerAll(components(), entries);
}

void WXSDKEngine::registerModules(const Json& entries) {
  registerAll(modules(), entries);
}

Class WXSDKEngine::componentClass(const std::string& type) {
  Class base = WXComponent::class_();
  Class cls = classNamed(components(), type);
  for (Class each = cls; each != nullptr; each = class_getSuperclass(each)) {
    // Returns the registered class, not the ancestor that matched. An unknown name gives a null
    // class, skips the loop and falls back to the base.
    if (each == base) return cls;
  }
  return base;
}

Class WXSDKEngine::moduleClass(const std::string& name) {
  return classNamed(modules(), name);
}

void WXSDKEngine::reset() {
  components().clear();
  modules().clear();
}

void WXSDKEngine::setOutput(Output sink) {
  std::lock_guard guard(outputLock());
  output() = std::move(sink);
}

void WXSDKEngine::post(Json line) {
  auto deliver = [line = std::move(line)] {
    Output copy;
    {
      std::lock_guard guard(outputLock());
      // The sink is copied under the lock and called outside it, since a sink that calls post or
      // setOutput would otherwise deadlock on this non-recursive mutex. It is read at delivery, so
      // a queued line goes to whichever sink is set by then, and is dropped if there is none.
      copy = output();
    }
    if (copy) copy(line);
  };
  // On the main thread the sink has run before post returns, so such a line can overtake one
  // queued earlier from another thread.
  if (NSThread::isMainThread()) return deliver();
  dispatch_async(dispatch_get_main_queue(), std::move(deliver));
}
