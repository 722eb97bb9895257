// The page script engine: evaluateJavaScript:completionHandler: round trips on a frame (a small
// object-returning script: compile, run, JSON encoding, the main-queue turn and the answer)
// against the same compile, run and JSON encoding in a bare duktape context; and the memory of
// 100 open frames' script contexts.
#include <duktape.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRCoreAppFrame.h"
#include "platform/foundation/NSRunLoop.h"

namespace {
constexpr int kRounds = 15;
constexpr int kTripsPerRound = 2000;
constexpr int kFrames = 100;
const std::string kScript = "({id: 7, name: 'item', tags: ['a', 'b'], ok: true})";

Ref<MVRAppContext> makeContext() {
  return MVRAppContext::make(MVRAppInfo::make("Bench", "", "/tmp/orvo-bench-web-engine"),
                             nlohmann::ordered_json::object(), {});
}

// Every answer must be the object, or the timing measured something else.
void roundTrips(MVRCoreAppFrame& frame, int& wrong) {
  for (int i = 0; i < kTripsPerRound; ++i) {
    bool answered = false;
    frame.webEngine()->evaluateJavaScript_completionHandler(
        kScript,
        [&](const std::optional<nlohmann::ordered_json>& value, const std::optional<std::string>&) {
          answered = true;
          if (!value || !value->is_object()) ++wrong;
        });
    while (!answered) NSRunLoop::main().runOnce();
  }
}

void bareTrips(duk_context* ctx, std::size_t& bytes) {
  for (int i = 0; i < kTripsPerRound; ++i) {
    duk_peval_lstring(ctx, kScript.data(), kScript.size());
    duk_json_encode(ctx, -1);
    duk_size_t length = 0;
    duk_get_lstring(ctx, -1, &length);
    bytes += length;
    duk_pop(ctx);
  }
}

void measureRoundTrips() {
  auto context = makeContext();
  auto frame = context->appWindow()->openFrame("main", "main", "file:///bench/index.html");
  frame->setKeepsTranscript(false);  // as the running application: delivered, not kept
  duk_context* bare = duk_create_heap_default();
  int wrong = 0;
  std::size_t bytes = 0;
  const auto medians = alternatedMedians(
      kRounds, [&] { roundTrips(*frame, wrong); }, [&] { bareTrips(bare, bytes); },
      threadCpuMillis);
  duk_destroy_heap(bare);
  context->appWindow()->closeAll();
  if (wrong != 0 || bytes == 0) {
    std::fprintf(stderr, "web engine bench: %d wrong answers\n", wrong);
    std::exit(1);
  }
  const double perTrip = 1000.0 / kTripsPerRound;  // ms per round -> us per trip
  BenchReport::ratio("page script round trip vs bare duktape", medians.ours * perTrip,
                     medians.baseline * perTrip, "us", 1.5);
}

void measureOpenFrames() {
  auto context = makeContext();
  std::vector<Ref<MVRCoreAppFrame>> frames;
  const long before = kilobytes("VmRSS:");
  std::size_t contextBytes = 0;
  for (int i = 0; i < kFrames; ++i) {
    const std::string id = "f" + std::to_string(i);
    auto frame = context->appWindow()->openFrame(id, id, "file:///bench/" + id + ".html");
    frame->setKeepsTranscript(false);
    bool answered = false;
    frame->webEngine()->runPageScript(
        "var state = {count: 0, items: []}; document.title = 'page'; state.count",
        [&answered](const auto&, const auto&) { answered = true; });
    while (!answered) NSRunLoop::main().runOnce();
    frames.push_back(frame);
  }
  for (const auto& frame : frames) contextBytes += frame->webEngine()->scriptBytesInUse();
  const double residentPerFrame = double(kilobytes("VmRSS:") - before) / kFrames;
  BenchReport::atMost("script context, 100 open frames (heap)",
                      double(contextBytes) / 1024 / kFrames, "KB", 300);
  BenchReport::atMost("open frame with a context, 100 frames (resident)", residentPerFrame, "KB",
                      300);
  context->appWindow()->closeAll();
}
}  // namespace

int main() {
  NSRunLoop::main().bindToCurrentThread();
  measureRoundTrips();
  measureOpenFrames();
  return 0;
}
