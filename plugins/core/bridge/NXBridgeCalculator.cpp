#include "plugins/core/bridge/NXBridgeCalculator.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXBridgeCalculator) {
  builder.classMethod<&NXBridgeCalculator::calculator>("calculator")
      .classMethod<&NXBridgeCalculator::version>("version")
      .classMethod<&NXBridgeCalculator::additionCount>("additionCount")
      .classMethod<&NXBridgeCalculator::resetAdditionCount>("resetAdditionCount")
      .method<&NXBridgeCalculator::add_to>("add:to:")
      .method<&NXBridgeCalculator::lastResult>("lastResult")
      .method<&NXBridgeCalculator::clear>("clear");
}

namespace {
std::atomic<unsigned long> g_additions{0};
}  // namespace

Ref<NXBridgeCalculator> NXBridgeCalculator::calculator() {
  return objc_new<NXBridgeCalculator>();
}

unsigned long NXBridgeCalculator::additionCount() {
  return g_additions.load();
}

void NXBridgeCalculator::resetAdditionCount() {
  g_additions = 0;
}

double NXBridgeCalculator::add_to(double a, double b) {
  g_additions.fetch_add(1, std::memory_order_relaxed);
  last_ = a + b;
  return a + b;
}
