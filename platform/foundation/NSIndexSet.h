#pragma once

#include <climits>
#include <set>

#include "platform/foundation/NSRange.h"
#include "platform/objc/ClassBuilder.h"

// A set of non-negative indexes (the sections a table view update names), kept one by one:
// a range longer than kMaxRange is refused, so a hostile caller cannot make it allocate
// without bound.
class NSIndexSet : public NSObject {
  OBJC_CLASS(NSIndexSet, NSObject);

  static constexpr unsigned long kMaxRange = 1UL << 20;
  // NSNotFound: what firstIndex and lastIndex answer for an empty set.
  static constexpr unsigned long kNotFound = static_cast<unsigned long>(LONG_MAX);

  static Ref<NSIndexSet> indexSet();
  static Ref<NSIndexSet> indexSetWithIndex(unsigned long index);
  static Ref<NSIndexSet> indexSetWithIndexesInRange(NSRange range);

  unsigned long count() const { return indexes_.size(); }
  bool containsIndex(unsigned long index) const { return indexes_.contains(index); }
  unsigned long firstIndex() const;
  unsigned long lastIndex() const;
  const std::set<unsigned long>& indexes() const { return indexes_; }

 private:
  void add(NSRange range);

  std::set<unsigned long> indexes_;
};
