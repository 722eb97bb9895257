#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// The one predicate form this tree's fetches use: a key compared for equality with a number,
// written "KEY == %ld" with the number as argument. Any other format makes a predicate that
// names no key, which a fetch treats as matching nothing.
class NSPredicate : public NSObject {
  OBJC_CLASS(NSPredicate, NSObject);

  static Ref<NSPredicate> predicateWithFormat(const std::string& format, long argument);

  // The key of the equality; empty when the format was not one.
  const std::string& key() const { return key_; }
  long value() const { return value_; }
  // "mediaType == 1", or the format as given when it is not understood.
  std::string predicateFormat() const;

 private:
  std::string format_;
  std::string key_;
  long value_ = 0;
};
