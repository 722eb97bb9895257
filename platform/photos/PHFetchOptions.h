#pragma once

#include <vector>

#include "platform/foundation/NSPredicate.h"
#include "platform/foundation/NSSortDescriptor.h"
#include "platform/objc/NSObject.h"
#include "platform/photos/PHLibraryStore.h"

// What an asset fetch keeps and in which order. The library understands the predicate
// "mediaType == %ld" and a sort on "creationDate"; another predicate matches nothing, another
// sort key leaves the library's own order (the order files were indexed in).
class PHFetchOptions : public NSObject {
  OBJC_CLASS(PHFetchOptions, NSObject);

  Ref<NSPredicate> predicate;
  std::vector<Ref<NSSortDescriptor>> sortDescriptors;

  // Narrows `query` by these options; false when the options match nothing.
  static bool applyTo(const Ref<PHFetchOptions>& options, PHLibraryStore::Query& query);
};
