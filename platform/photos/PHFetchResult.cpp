/*
 * Holds a fetch's answer in one of two forms, row ids with a loader or ready objects, behind the
 * same index-based access.
 */
#include "platform/photos/PHFetchResult.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(PHFetchResult) {}

Ref<PHFetchResult> PHFetchResult::withRowIDs(std::vector<std::int64_t> rowIDs, Loader loader) {
  auto result = objc_new<PHFetchResult>();
  result->rowIDs_ = std::move(rowIDs);
  result->loader_ = std::move(loader);
  return result;
}

Ref<PHFetchResult> PHFetchResult::withObjects(std::vector<Ref<NSObject>> objects) {
  auto result = objc_new<PHFetchResult>();
  result->objects_ = std::move(objects);
  return result;
}

unsigned long PHFetchResult::count() const {
  // A set loader is what marks the row id form, so withRowIDs() needs a callable one for its ids
  // to be seen.
  return loader_ ? rowIDs_.size() : objects_.size();
}

Ref<NSObject> PHFetchResult::objectAtIndex(unsigned long index) const {
  if (index >= count()) return nullptr;
  return loader_ ? loader_(rowIDs_[index]) : objects_[index];
}

void PHFetchResult::enumerateObjectsUsingBlock(
    const std::function<void(const Ref<NSObject>&, unsigned long, bool*)>& block) const {
  bool stop = false;
  // The flag is tested before each object is fetched, so stopping also spares the loads that would
  // follow.
  for (unsigned long i = 0; i < count() && !stop; ++i) block(objectAtIndex(i), i, &stop);
}
