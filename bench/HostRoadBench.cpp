// The whole road of a page call for a trivial plugin: dispatch by feature and action, the
// plugin's answer, its JSON, and the delivery into the frame's transcript. Reports calls per
// second and heap allocations per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/MVRAppContext.h"
#include "host/MVRPluginDispatcher.h"
#include "host/NXPlugin.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/objc/ClassBuilder.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counting replacements of the global allocator; gcc cannot tell they are a matched pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

class BenchPing : public NXPlugin {
  OBJC_CLASS(BenchPing, NXPlugin);
  void ping(Ref<NXMethod> method) {
    const auto& callbackId = method->getArgumentAtIndex(0);
    if (callbackId.is_string()) toSucessCallback_withJSON(callbackId.get<std::string>(), 1);
  }
};
OBJC_IMPLEMENT(BenchPing) {
  builder.action<&BenchPing::ping>("ping:");
}

namespace {
void PageCallRoundTrip(benchmark::State& state) {
  NSRunLoop::main().bindToCurrentThread();
  std::string sandbox = "/tmp/orvo-bench-road";
  auto context = MVRAppContext::make(MVRAppInfo::make("Bench", "", sandbox),
                                     nlohmann::ordered_json{{"Ping", "BenchPing"}}, {});
  auto frame = context->appWindow()->openFrame("main", "main", "");
  nlohmann::ordered_json arguments{"cb"};
  long before = g_allocations.load();
  for (auto _ : state) MVRPluginDispatcher::exec(frame, "Ping", "ping", arguments);
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["allocs/call"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  if (static_cast<long>(frame->transcript().size()) != state.iterations())
    state.SkipWithError("answers lost");
  context->appWindow()->closeAll();
}
BENCHMARK(PageCallRoundTrip);
}  // namespace

BENCHMARK_MAIN();
