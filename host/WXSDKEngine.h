#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/objc/objc.h"

// What native-rendered pages can be made of: element types -> component classes and module
// names -> module classes, by class name (the manifest's "components" and "modules", or
// another part of the host registering its own). A later registration of a name replaces the
// earlier one. Also where the pages' events and method answers go. Main thread only, except
// `post`.
class WXSDKEngine {
 public:
  using Json = nlohmann::ordered_json;
  using Output = std::function<void(const Json& line)>;

  static void registerComponent(const std::string& type, const std::string& className);
  static void registerModule(const std::string& name, const std::string& className);
  // {NAME: CLASS} dictionaries; entries whose class is not a text are skipped.
  static void registerComponents(const Json& components);
  static void registerModules(const Json& modules);

  // The class registered for an element type when it names a class derived from WXComponent,
  // else WXComponent itself (a plain view component).
  static Class componentClass(const std::string& type);
  // The class registered for a module name; null when none is or it names no class.
  static Class moduleClass(const std::string& name);
  // Forgets every registration (tests).
  static void reset();

  // Events {"instance", "ref", "event", "params"} and method answers {"instance", "ref" |
  // "module", "method", "result", "keepAlive"} / {..., "value"}. `post` may be called on any
  // thread; the output hears it on the main thread.
  static void setOutput(Output output);
  static void post(Json line);
};
