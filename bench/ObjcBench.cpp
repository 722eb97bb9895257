// A call by selector and through a libffi invocation, beside a direct virtual call.
#include <benchmark/benchmark.h>

#include "platform/objc/ClassBuilder.h"
#include "platform/objc/MessageSend.h"
#include "platform/objc/NSInvocation.h"

namespace {

class BenchCounter : public NSObject {
  OBJC_CLASS(BenchCounter, NSObject);
  // Out of line, so every variant pays for a real call.
  [[gnu::noinline]] virtual long add(long amount) { return total_ += amount; }
  long total_ = 0;
};

}  // namespace

OBJC_IMPLEMENT(BenchCounter) {
  builder.method<&BenchCounter::add>("add:");
}

namespace {

void DirectVirtualCall(benchmark::State& state) {
  auto counter = objc_new<BenchCounter>();
  // Read through a volatile slot so the compiler cannot see the dynamic type.
  BenchCounter* volatile target = counter.get();
  for (auto _ : state) benchmark::DoNotOptimize(target->add(1));
}
BENCHMARK(DirectVirtualCall);

void CallBySelector(benchmark::State& state) {
  auto counter = objc_new<BenchCounter>();
  SEL add = sel_registerName("add:");
  for (auto _ : state) benchmark::DoNotOptimize(objc_msgSend<long>(counter, add, 1L));
}
BENCHMARK(CallBySelector);

void CallThroughInvocation(benchmark::State& state) {
  auto counter = objc_new<BenchCounter>();
  SEL add = sel_registerName("add:");
  auto invocation =
      NSInvocation::invocationWithMethodSignature(NSMethodSignature::signatureWithObjCTypes(
          method_getTypeEncoding(objc_lookUpMethod(counter.get(), add))));
  invocation->setTarget(counter);
  invocation->setSelector(add);
  long amount = 1;
  invocation->setArgument(&amount, 2);
  long result = 0;
  for (auto _ : state) {
    invocation->invoke();
    invocation->getReturnValue(&result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(CallThroughInvocation);

}  // namespace

BENCHMARK_MAIN();
