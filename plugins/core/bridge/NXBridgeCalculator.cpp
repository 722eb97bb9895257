/*
 * Offers scripts a small adder: each instance keeps its last sum, while one atomic counter shared
 * by the process totals the additions of all instances.
 */
#include "plugins/core/bridge/NXBridgeCalculator.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXBridgeCalculator) {
  builder.scriptVisible()
      .scriptClassMethod<&NXBridgeCalculator::calculator>("calculator")
      .scriptClassMethod<&NXBridgeCalculator::version>("version")
      .scriptClassMethod<&NXBridgeCalculator::additionCount>("additionCount")
      .scriptClassMethod<&NXBridgeCalculator::resetAdditionCount>("resetAdditionCount")
      .scriptMethod<&NXBridgeCalculator::add_to>("add:to:")
      .scriptMethod<&NXBridgeCalculator::lastResult>("lastResult")
      .scriptMethod<&NXBridgeCalculator::clear>("clear");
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
  // Relaxed order is enough because no other data depends on the counter; concurrent additions are
  // still all counted.
  g_additions.fetch_add(1, std::memory_order_relaxed);
  last_ = a + b;
  // Returns the sum itself, since another thread may already have replaced last_.
  return a + b;
}
