// The script bridge's page methods and the argument descriptors they carry
// ({"type": word, "value": v}): objects made, called, read, written and released, values
// converted both ways. Class names outside a harmless set are replaced before the call, and
// the frame's web view is not handed out: the target looks for faults in the conversions,
// not for what host classes do when reached.
#include <set>
#include <sstream>

#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/JSONReader.h"
#include "platform/objc/ObjcClass.h"
#include "platform/objc/ObjcSelector.h"
#include "platform/objc/Runtime.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/JsonMutator.h"

namespace {
using Json = nlohmann::ordered_json;

// Serves two purposes: the classes a page may name in this target, and the source of the mutator's
// class and selector words. A name added here widens both.
const std::set<std::string>& harmlessClasses() {
  static const std::set<std::string> names = {"NXBridgeCalculator",
                                              "NXBridgeView",
                                              "NSArray",
                                              "NSDictionary",
                                              "NSNumber",
                                              "NSString",
                                              "NSNull",
                                              "NSError",
                                              "UIColor",
                                              "UIView",
                                              "NSObject"};
  return names;
}

// Walks arrays and objects to any depth and checks their string values; object keys are not looked
// at. A string that names no class, such as "native_1", stays as it is, so ordinary text still
// reaches the conversions.
void harmless(Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (NSClassFromString(text) != nullptr && harmlessClasses().count(text) == 0) {
      value = "NXBridgeCalculator";
    }
  } else if (value.is_structured()) {
    for (auto& each : value) harmless(each);
  }
}

void addSelectors(Class cls, std::vector<Json>& words) {
  for (Method method : class_copyMethodList(cls)) words.emplace_back(sel_getName(method->name));
}

// The word list is built once, on first use. Each harmless name must be a registered class by
// then, since its metaclass is reached through the pointer.
const JsonMutator& mutator() {
  static const JsonMutator instance([] {
    std::vector<Json> words;
    for (const auto& name : harmlessClasses()) {
      words.emplace_back(name);
      Class cls = NSClassFromString(name);
      addSelectors(cls, words);
      // Class methods are listed on the metaclass, so a second pass is needed to collect them
      // beside the instance methods.
      addSelectors(cls->metaclass(), words);
    }
    for (Method method : class_copyMethodList(NSClassFromString("NXInvocation"))) {
      std::string name = sel_getName(method->name);
      // The last character is cut from an exported selector, so "foo:" would enter the list as
      // "foo".
      if (method->exported) words.emplace_back(name.substr(0, name.size() - 1));
    }
    for (const char* word :
         {"type", "value", "number", "string", "boolean", "null", "object", "block", "struct",
          "cgrect", "jsonobject", "className", "x", "y", "w", "h", "base", "arguments", "method"}) {
      words.emplace_back(word);
    }
    // Whole descriptors are words too, so the mutator has well-formed ones to place and need not
    // assemble them from single keys.
    words.push_back(Json{{"type", "struct"}, {"value", {{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}}});
    words.push_back(Json{{"type", "object"}, {"value", "native_1"}});
    words.push_back(Json{{"type", "block"}, {"value", "cb"}});
    return words;
  }());
  return instance;
}

void call(FuzzApp& fuzz, Json line) {
  // The object check comes first because indexing another JSON type by key throws. Lines without a
  // string action are dropped.
  if (!line.is_object() || !line.contains("action") || !line["action"].is_string()) return;
  if (line["action"] == "getWebviewById" || line["action"] == "currentWebview") return;
  // A line without "args" is called with an empty array. Arguments of any other shape are passed
  // on, since odd shapes are part of what is tested.
  Json arguments = line.value("args", Json::array());
  harmless(arguments);
  MVRPluginDispatcher::execSync(fuzz.app().frame(), "Invocation", line["action"], arguments);
  // Lets work started by this call finish before the next line runs.
  fuzz.settle();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzApp::start();
  return 0;
}

// The result is written over the input, so it has to fit in maxSize bytes; the new length is
// returned.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return mutator().mutate(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One application serves all lines of an input, so a later line can use an object made by an
  // earlier one. The next input starts with a new application.
  FuzzApp fuzz(FuzzApp::Json{{"Invocation", "NXInvocation"}});
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string text; std::getline(in, text);) call(fuzz, JSONReader::parse(text));
  return 0;
}
