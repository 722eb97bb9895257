// Page-script lines: the reader's checks, then what every accepted line does in a running
// application (calls of every core module, frames opened and closed, device and system
// inputs, waits on the virtual clock).
#include <fstream>

#include "host/MVRAppLauncher.h"
#include "host/MVRPageScript.h"
#include "platform/foundation/NSRunLoop.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/JsonMutator.h"

namespace {
constexpr double kScriptTimeLimit = 3600;  // virtual seconds; longer waits are cut short

const JsonMutator& mutator() {
  static const JsonMutator instance([] {
    std::vector<JsonMutator::Json> words;
    const auto features = FuzzApp::coreFeatures();
    for (const auto& [feature, className] : features.items()) words.emplace_back(feature);
    for (const auto& [kind, handler] : MVRAppLauncher::inputs()) words.emplace_back(kind);
    for (const char* key : {"feature", "action", "args", "sync", "frame", "wait", "open", "url",
                            "close", "input", "x", "y", "z", "near", "orientation", "type"}) {
      words.emplace_back(key);
    }
    words.emplace_back("idle");  // the word "wait" takes besides a number
    for (const char* key : {"nativePage", "element", "ref", "module", "call", "attrs", "style",
                            "events", "parent", "index", "remove", "addEvent", "removeEvent"}) {
      words.emplace_back(key);
    }
    return words;
  }());
  return instance;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzApp::start();
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return mutator().mutate(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp fuzz;
  const std::string path = fuzz.app().sandbox() / "main.jsonl";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::string error;
  auto script = MVRPageScript::load(path, MVRAppLauncher::inputs(), error);
  if (!script) {
    if (!error.starts_with(path + ":")) fuzzFail("a refused script without its file and line");
    return 0;
  }
  bool finished = false;
  script->run(fuzz.app().context(), "main", [&finished] { finished = true; });
  NSRunLoop::main().runUntil([&finished] { return finished; }, kScriptTimeLimit);
  return 0;
}
