// Page script through a frame's engine: whatever a page runs ends (the step budget and the
// memory cap hold), answers exactly once with valid UTF-8 JSON or an error text, leaves a
// valid title, and reaches nothing outside the page.
#include <string>

#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/NSRunLoop.h"
#include "tests/fuzz/FuzzApp.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {
using Json = nlohmann::ordered_json;

// Small enough that a runaway input costs a fraction of a second under the sanitizers.
const Json kSettings = {{"webScript", {{"steps", 2'000'000}, {"megabytes", 8}}}};

// Throws nothing and fails the run on text that is not UTF-8 (strict dump).
void requireUTF8(const Json& value) {
  try {
    (void)value.dump();
  } catch (const Json::exception&) {
    fuzzFail("the engine handed out text that is not UTF-8");
  }
}

void runOnce(MVRCoreAppFrame& frame, const std::string& script) {
  int calls = 0;
  frame.webEngine()->evaluateJavaScript_completionHandler(
      script, [&calls](const std::optional<Json>& value, const std::optional<std::string>& error) {
        ++calls;
        if (value && error) fuzzFail("an evaluation answered a value and an error");
        if (value) requireUTF8(*value);
        if (error) requireUTF8(Json(*error));
      });
  NSRunLoop::main().runUntilIdle();
  if (calls != 1) fuzzFail("an evaluation did not answer exactly once");
  requireUTF8(Json(frame.docTitle()));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzApp::start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzApp fuzz(FuzzApp::coreFeatures(), kSettings);
  auto frame = fuzz.app().frame();
  const std::string script(reinterpret_cast<const char*>(data), size);
  // Twice in one context: what the first run left behind (globals, prototypes changed, a full
  // heap) must not break the second.
  runOnce(*frame, script);
  runOnce(*frame, script);
  frame->webEngine()->didCommitPage();
  runOnce(*frame, "document.title");
  return 0;
}
