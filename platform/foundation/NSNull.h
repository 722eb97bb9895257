#pragma once

#include "platform/objc/NSObject.h"

// The one object that stands for "nothing" where an object is required (collections, script
// records).
class NSNull final : public NSObject {
  OBJC_CLASS(NSNull, NSObject);

  static Ref<NSNull> null();
  std::string description() const override { return "<null>"; }
};
