#pragma once

#include <atomic>
#include <string>

#include "platform/objc/NSObject.h"

// Arithmetic for scripts: numbers in, numbers out; each calculator keeps its last result and
// the class counts additions across all of them.
class NXBridgeCalculator final : public NSObject {
  OBJC_CLASS(NXBridgeCalculator, NSObject);

  static Ref<NXBridgeCalculator> calculator();
  static std::string version() { return "1.0"; }
  static unsigned long additionCount();
  static void resetAdditionCount();

  double add_to(double a, double b);
  double lastResult() const { return last_.load(); }
  void clear() { last_ = 0; }

 private:
  std::atomic<double> last_{0};
};
