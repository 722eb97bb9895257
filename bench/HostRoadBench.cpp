// The whole road of a page call for a trivial plugin: dispatch by feature and action, the
// plugin's answer, its JSON, and the delivery into the frame. Reports calls per CPU second of
// the calling thread and heap allocations per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <new>

#include "bench/BenchReport.h"
#include "host/MVRAppContext.h"
#include "host/MVRPluginDispatcher.h"
#include "host/NXPlugin.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/objc/ClassBuilder.h"

namespace {
std::atomic<long> g_allocations{0};
// The figures of the longest run, for the report after all runs.
double g_callsPerSecond = 0;
double g_allocationsPerCall = 0;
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
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void PageCallRoundTrip(benchmark::State& state) {
  NSRunLoop::main().bindToCurrentThread();
  std::string sandbox = "/tmp/orvo-bench-road";
  auto context = MVRAppContext::make(MVRAppInfo::make("Bench", "", sandbox),
                                     nlohmann::ordered_json{{"Ping", "BenchPing"}}, {});
  auto frame = context->appWindow()->openFrame("main", "main", "");
  nlohmann::ordered_json arguments{"cb"};
  // The answers arrive: checked on a few calls with the transcript a test reads.
  for (int i = 0; i < 10; ++i) MVRPluginDispatcher::exec(frame, "Ping", "ping", arguments);
  const auto transcript = frame->transcript();
  if (transcript.size() != 10 || transcript[9]["result"]["message"] != 1)
    state.SkipWithError("answers lost");
  // Timed as a running application delivers: answers are handed over, not kept for a test.
  frame->setKeepsTranscript(false);
  const double cpuStart = threadCpuSeconds();
  long before = g_allocations.load();
  for (auto _ : state) MVRPluginDispatcher::exec(frame, "Ping", "ping", arguments);
  const double iterations = static_cast<double>(state.iterations());
  // Per CPU second of this thread: "on one core", whatever else the machine is running.
  g_callsPerSecond = iterations / (threadCpuSeconds() - cpuStart);
  g_allocationsPerCall = static_cast<double>(g_allocations.load() - before) / iterations;
  state.counters["calls/s"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
  state.counters["allocs/call"] = g_allocationsPerCall;
  context->appWindow()->closeAll();
}
BENCHMARK(PageCallRoundTrip);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  BenchReport::atLeast("page call through the host", g_callsPerSecond, "calls/s", 1e6);
  BenchReport::atMost("page call: heap allocations", g_allocationsPerCall, "allocs/call", 10);
  return 0;
}
