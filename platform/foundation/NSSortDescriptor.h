/*
 * Pairs a sort key with a direction for other code to read; the factory sets both, and the
 * accessors here only read them back.
 */
#pragma once

#include <string>

#include "platform/objc/NSObject.h"

// Sorting by one key, ascending or descending.
class NSSortDescriptor : public NSObject {
  OBJC_CLASS(NSSortDescriptor, NSObject);

  static Ref<NSSortDescriptor> sortDescriptorWithKey_ascending(const std::string& key,
                                                               bool ascending);

  const std::string& key() const { return key_; }
  bool ascending() const { return ascending_; }

 private:
  std::string key_;
  bool ascending_ = true;
};
