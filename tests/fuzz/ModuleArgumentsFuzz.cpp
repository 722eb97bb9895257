// The arguments pages give one module family, named by the executable (fuzz_module_FAMILY,
// FAMILY a core feature in lower case): each input line {"action": A, "args": [...], "sync": true?,
// "frame": ID?} is a page call through the host's road, and a line {"input": KIND, ...} a device
// input or system event of the page-script lines (a payment application's answer); then the loop
// runs and a second of virtual time passes.
#include <cctype>
#include <filesystem>
#include <sstream>

#include "host/MVRAppLauncher.h"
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
std::string& feature() {
  static std::string name;
  return name;
}

// "fuzz_module_xmlhttprequest" -> "XMLHttpRequest".
void chooseFeature(const char* program) {
  std::string family = std::filesystem::path(program).filename().string();
  family = family.substr(family.rfind('_') + 1);
  const auto features = FuzzApp::coreFeatures();
  for (const auto& [name, className] : features.items()) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == family) feature() = name;
  }
  if (feature().empty()) fuzzFail("the program's name names no core feature");
}

// The family's page actions (selector text without its colon), from the object runtime.
std::vector<Json> actionNames() {
  std::vector<Json> names;
  const Json entry = FuzzApp::coreFeatures()[feature()];
  Class cls =
      NSClassFromString(entry.is_object() ? entry.value("class", "") : entry.get<std::string>());
  if (cls == nullptr) fuzzFail("the feature has no class");
  for (Method method : class_copyMethodList(cls)) {
    std::string name = sel_getName(method->name);
    if (method->exported && name.ends_with(":"))
      names.emplace_back(name.substr(0, name.size() - 1));
  }
  return names;
}

const JsonMutator& mutator() {
  static const JsonMutator instance([] {
    std::vector<Json> words = actionNames();
    for (const char* key : {"action", "args", "sync", "frame", "main", "second", "input"})
      words.emplace_back(key);
    for (const auto& [kind, handler] : MVRAppLauncher::inputs()) words.emplace_back(kind);
    return words;
  }());
  return instance;
}

// A line the page-script reader would accept as an input.
bool inject(FuzzApp& fuzz, const Json& line) {
  if (!line.is_object() || !line.contains("input") || !line["input"].is_string()) return false;
  static const auto inputs = MVRAppLauncher::inputs();
  auto handler = inputs.find(line["input"].get<std::string>());
  if (handler != inputs.end()) handler->second(line);
  fuzz.settle();
  return true;
}

void call(FuzzApp& fuzz, const Json& line) {
  if (inject(fuzz, line)) return;
  if (!line.is_object() || !line.contains("action") || !line["action"].is_string()) return;
  const Json arguments = line.value("args", Json::array());
  const std::string frameID = line.contains("frame") && line["frame"].is_string()
                                  ? line["frame"].get<std::string>()
                                  : "main";
  auto frame = fuzz.app().frame(frameID);
  if (line.contains("sync") && line["sync"] == true) {
    MVRPluginDispatcher::execSync(frame, feature(), line["action"], arguments);
  } else {
    MVRPluginDispatcher::exec(frame, feature(), line["action"], arguments);
  }
  fuzz.settle();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  chooseFeature((*argv)[0]);
  FuzzApp::start();
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return mutator().mutate(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp fuzz;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string text; std::getline(in, text);) call(fuzz, JSONReader::parse(text));
  return 0;
}
