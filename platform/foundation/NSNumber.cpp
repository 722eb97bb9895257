/*
 * Boxes numbers, keeping whole ones both as an exact integer and as a double.
 */
#include "platform/foundation/NSNumber.h"

#include <cmath>

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NSNumber) {
  builder.scriptVisible()
      .scriptMethod<&NSNumber::longValue>("longValue")
      .scriptMethod<&NSNumber::doubleValue>("doubleValue")
      .scriptMethod<&NSNumber::boolValue>("boolValue");
}

Ref<NSNumber> NSNumber::numberWithLong(long value) {
  auto number = objc_new<NSNumber>();
  number->integer_ = value;
  // Rounds beyond 2^53; longValue and description therefore read integer_ instead.
  number->value_ = static_cast<double>(value);
  number->isInteger_ = true;
  return number;
}

Ref<NSNumber> NSNumber::numberWithDouble(double value) {
  auto number = objc_new<NSNumber>();
  number->value_ = value;
  return number;
}

Ref<NSNumber> NSNumber::numberWithBool(bool value) {
  // Booleans are stored as integers, so true is described as "1".
  return numberWithLong(value ? 1 : 0);
}

long NSNumber::longValue() const {
  if (isInteger_) return integer_;
  // Out-of-range and NaN conversions are undefined: they read as 0.
  return std::isfinite(value_) && std::fabs(value_) < 9.2e18 ? static_cast<long>(value_) : 0;
}

std::string NSNumber::description() const {
  return isInteger_ ? std::to_string(integer_) : std::to_string(value_);
}
