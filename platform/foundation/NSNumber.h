#pragma once

#include "platform/objc/NSObject.h"

// A boxed number, as events and delegate calls hand numbers over as objects.
class NSNumber : public NSObject {
  OBJC_CLASS(NSNumber, NSObject);

  static Ref<NSNumber> numberWithLong(long value);
  static Ref<NSNumber> numberWithDouble(double value);
  static Ref<NSNumber> numberWithBool(bool value);

  long longValue() const;
  double doubleValue() const { return value_; }
  bool boolValue() const { return value_ != 0; }
  bool isInteger() const { return isInteger_; }
  std::string description() const override;

 private:
  double value_ = 0;
  long integer_ = 0;
  bool isInteger_ = false;
};
