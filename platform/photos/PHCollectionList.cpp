/*
 * Makes the list object for a folder and answers its contents by handing the folder's path to
 * PHAssetCollection::userCollectionsIn(), so the nesting is worked out afresh at each fetch.
 */
#include "platform/photos/PHCollectionList.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHAssetCollection.h"

OBJC_IMPLEMENT(PHCollectionList) {}

namespace {
// Lists share their folder's identifier with another kind marker.
constexpr const char* kListKind = "/L0/090";
}  // namespace

Ref<PHCollectionList> PHCollectionList::listOfFolder(const std::string& folder,
                                                     const std::string& albumIdentifier) {
  auto list = objc_new<PHCollectionList>();
  list->folder_ = folder;
  list->localizedTitle_ = folder.substr(folder.rfind('/') + 1);
  // Cuts at the first '/' and adds the list's marker: "ABC/L0/001" gives "ABC/L0/090", distinct
  // from the album's identifier yet derived from it.
  list->localIdentifier_ = albumIdentifier.substr(0, albumIdentifier.find('/')) + kListKind;
  return list;
}

Ref<PHFetchResult> PHCollectionList::fetchCollectionsInCollectionList_options(
    const Ref<PHCollectionList>& list, const Ref<PHFetchOptions>&) {
  if (list == nullptr) return PHFetchResult::withObjects({});
  return PHFetchResult::withObjects(PHAssetCollection::userCollectionsIn(list->folder()));
}
