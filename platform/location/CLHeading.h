#pragma once

#include "platform/objc/ClassBuilder.h"

// Where the device points: degrees clockwise from true north, and the wall-clock time in
// seconds since 1970.
class CLHeading : public NSObject {
  OBJC_CLASS(CLHeading, NSObject);

  static Ref<CLHeading> make(double trueHeading, double timestamp);

  double trueHeading() const { return trueHeading_; }
  double timestamp() const { return timestamp_; }

 private:
  double trueHeading_ = 0;
  double timestamp_ = 0;
};
