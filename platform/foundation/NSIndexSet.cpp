/*
 * Builds index sets on an ordered std::set that only the factories fill, so the lowest and highest
 * index are read from its two ends.
 */
#include "platform/foundation/NSIndexSet.h"

OBJC_IMPLEMENT(NSIndexSet) {
  builder.classMethod<&NSIndexSet::indexSet>("indexSet")
      .classMethod<&NSIndexSet::indexSetWithIndex>("indexSetWithIndex:")
      .classMethod<&NSIndexSet::indexSetWithIndexesInRange>("indexSetWithIndexesInRange:")
      .method<&NSIndexSet::count>("count")
      .method<&NSIndexSet::containsIndex>("containsIndex:")
      .method<&NSIndexSet::firstIndex>("firstIndex")
      .method<&NSIndexSet::lastIndex>("lastIndex");
}

Ref<NSIndexSet> NSIndexSet::indexSet() {
  return objc_new<NSIndexSet>();
}

Ref<NSIndexSet> NSIndexSet::indexSetWithIndex(unsigned long index) {
  auto set = objc_new<NSIndexSet>();
  set->indexes_.insert(index);
  return set;
}

Ref<NSIndexSet> NSIndexSet::indexSetWithIndexesInRange(NSRange range) {
  auto set = objc_new<NSIndexSet>();
  set->add(range);
  return set;
}

unsigned long NSIndexSet::firstIndex() const {
  return indexes_.empty() ? kNotFound : *indexes_.begin();
}

unsigned long NSIndexSet::lastIndex() const {
  return indexes_.empty() ? kNotFound : *indexes_.rbegin();
}

void NSIndexSet::add(NSRange range) {
  // The length is tested first so that the subtraction cannot wrap. A refused range adds nothing.
  // For length 3 the highest accepted location is kNotFound - 3, whose last index is kNotFound -
  // 1.
  if (range.length > kMaxRange || range.location > kNotFound - range.length) return;
  for (unsigned long i = 0; i < range.length; ++i) indexes_.insert(range.location + i);
}
