/*
 * Turns a script step into one call on a native-rendered page's component manager. `handles`
 * claims the step by its keys, `check` vets the fields that its kind of step uses, and `perform`
 * finds the page and lets `run` pick the manager's method. `run` reads required fields without
 * testing them, so it relies on `check` having passed. A problem comes back as text, empty for
 * success, and is printed in one place.
 */
#include "host/MVRNativePageLine.h"

#include <cstdio>

#include "host/MVRAppWindow.h"
#include "host/WXComponentManager.h"
#include "host/WXSDKInstance.h"

namespace {
using Json = nlohmann::ordered_json;

// `test` is one of the JSON type predicates; a missing key passes, so required keys need their own
// test.
bool optionalIs(const Json& line, const char* key, bool (Json::*test)() const noexcept) {
  return !line.contains(key) || (line[key].*test)();
}

// Gives null when there is no window, when the named frame is unknown, closed or has no
// native-rendered page, or when no open frame has one.
Ref<WXSDKInstance> pageOf(const Json& line, const Ref<MVRAppContext>& context) {
  auto window = context != nullptr ? context->appWindow() : nullptr;
  if (window == nullptr) return nullptr;
  if (line.contains("frame")) {
    auto frame = window->getFrameByIDWithOutClosing(line["frame"].get<std::string>());
    return frame != nullptr && !frame->isClosed() ? frame->weexInstance() : nullptr;
  }
  const auto& frames = window->frames();
  // Searches from the back: with A (native), B (native but closed) and C (no native page) in that
  // order, C and B are skipped and A's page is the answer.
  for (auto each = frames.rbegin(); each != frames.rend(); ++each) {
    if ((*each)->weexInstance() != nullptr && !(*each)->isClosed()) return (*each)->weexInstance();
  }
  return nullptr;
}

std::string run(const Json& line, WXComponentManager& components) {
  const Json args = line.value("args", Json::array());
  if (line.contains("element")) {
    // The manager gets a copy of the whole step with the type added: {"element": "div", "ref":
    // "r1"} goes on with "type": "div" beside the other keys.
    Json element = line;
    element["type"] = line["element"];
    return components.createComponent(element);
  }
  if (line.contains("module")) {
    return components.callModuleMethod(line["module"].get<std::string>(),
                                       line["call"].get<std::string>(), args);
  }
  const std::string ref = line["ref"].get<std::string>();
  if (line.contains("call")) {
    return components.callComponentMethod(ref, line["call"].get<std::string>(), args);
  }
  // "remove": false does not end here; such a step goes on as an update.
  if (line.value("remove", false)) return components.removeComponent(ref);
  return components.updateComponent(ref, line);
}
}  // namespace

bool MVRNativePageLine::handles(const Json& line) {
  // A page call that happens to carry one of these keys stays a page call.
  return line.is_object() && !line.contains("feature") &&
         (line.contains("element") || line.contains("module") || line.contains("ref"));
}

std::string MVRNativePageLine::check(const Json& line) {
  if (!optionalIs(line, "frame", &Json::is_string)) return "\"frame\" is a frame id";
  if (!optionalIs(line, "args", &Json::is_array)) return "\"args\" is an array";
  // The kinds are tested in the same order as in `run`, so a step holding both "element" and "ref"
  // is checked as the creation it will be performed as.
  if (line.contains("element")) {
    if (!line["element"].is_string()) return "\"element\" takes the element's type";
    if (!line.contains("ref") || !line["ref"].is_string()) return "an element has a \"ref\"";
    if (!optionalIs(line, "events", &Json::is_array)) return "\"events\" is an array of names";
    if (!optionalIs(line, "parent", &Json::is_string)) return "\"parent\" is a ref";
    if (!optionalIs(line, "index", &Json::is_number_integer)) return "\"index\" is a number";
    return "";
  }
  if (line.contains("module")) {
    if (!line["module"].is_string()) return "\"module\" takes the module's name";
    return line.contains("call") && line["call"].is_string() ? "" : "\"call\" names a method";
  }
  // `handles` lets a step through on one of three keys, and the other two are ruled out by now, so
  // "ref" is present and can be read from the const object.
  if (!line["ref"].is_string()) return "\"ref\" takes the component's ref";
  if (!optionalIs(line, "call", &Json::is_string)) return "\"call\" names a method";
  if (!optionalIs(line, "remove", &Json::is_boolean)) return "\"remove\" is true or false";
  for (const char* key : {"addEvent", "removeEvent"}) {
    if (!optionalIs(line, key, &Json::is_string)) return "\"" + std::string(key) + "\" is a name";
  }
  return "";
}

void MVRNativePageLine::perform(const Json& line, const Ref<MVRAppContext>& context) {
  auto page = pageOf(line, context);
  std::string problem =
      page == nullptr ? "no native-rendered page" : run(line, page->componentManager());
  if (!problem.empty()) std::fprintf(stderr, "orvo-app: %s\n", problem.c_str());
}
