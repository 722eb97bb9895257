// A page's `__exec:` of a method taking two numbers and answering a number: the page's JSON
// text in (parsed as page text is, depth-bounded), the bridge's record text out, beside the same
// addition called directly in C++. Reports calls per second.
#include <benchmark/benchmark.h>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"
#include "host/MVRAppContext.h"
#include "host/MVRPluginDispatcher.h"
#include "platform/foundation/JSONReader.h"
#include "platform/foundation/NSRunLoop.h"
#include "plugins/core/bridge/NXBridgeCalculator.h"
#include "plugins/core/bridge/NXInvocation.h"

namespace {
using Json = nlohmann::ordered_json;

// Calls per CPU second of this thread in the longest run, for the report after all runs.
double g_execPerSecond = 0;

void countCalls(benchmark::State& state) {
  state.counters["calls/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void DirectAddition(benchmark::State& state) {
  auto calculator = NXBridgeCalculator::calculator();
  NXBridgeCalculator* volatile target = calculator.get();
  double a = 2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target->add_to(a, 3.5));
    benchmark::ClobberMemory();
  }
  countCalls(state);
}
BENCHMARK(DirectAddition);

void BridgeExecAddition(benchmark::State& state) {
  NSRunLoop::main().bindToCurrentThread();
  auto context = MVRAppContext::make(MVRAppInfo::make("Bench", "", "/tmp/orvo-bench-bridge"),
                                     Json{{"Invocation", "NXInvocation"}}, Json::object());
  auto frame = context->appWindow()->openFrame("main", "main", "file:///bench/index.html");
  auto bridge =
      std::dynamic_pointer_cast<NXInvocation>(MVRPluginDispatcher::pluginFor(frame, "Invocation"));
  std::string key =
      Json::parse(bridge->__newObject(NXMethod::make(Json{"NXBridgeCalculator"}, "main")))["value"];
  const std::string page =
      R"([")" + key + R"(","add:to:",[{"type":"number","value":2},{"type":"number","value":3.5}]])";
  const double cpuMillis = threadCpuMillis([&] {
    for (auto _ : state) {
      std::string answer = bridge->__exec(NXMethod::make(JSONReader::parse(page), "main"));
      benchmark::DoNotOptimize(answer.data());
    }
  });
  // Per CPU second of this thread: "on one core", whatever else the machine is running.
  g_execPerSecond = static_cast<double>(state.iterations()) / (cpuMillis / 1e3);
  if (bridge->__exec(NXMethod::make(Json::parse(page), "main")) !=
      R"({"type":"basic","value":5.5})") {
    state.SkipWithError("wrong answer");
  }
  countCalls(state);
  context->appWindow()->closeAll();
}
BENCHMARK(BridgeExecAddition);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  BenchReport::atLeast("bridge __exec: of a two-number method", g_execPerSecond, "calls/s", 300e3);
  return 0;
}
