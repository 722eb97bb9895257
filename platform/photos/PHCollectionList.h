#pragma once

#include <string>

#include "platform/objc/NSObject.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"

enum PHCollectionListType : long {
  PHCollectionListTypeFolder = 2,
};

enum PHCollectionListSubtype : long {
  PHCollectionListSubtypeRegularFolder = 2,
};

// A folder of the user's albums: a folder of device/Photos that holds folders. Its collections
// are the albums (PHAssetCollection) of the folders directly inside it, each followed by its
// own list when it too holds folders, in name order. A list holds no assets itself.
class PHCollectionList : public NSObject {
  OBJC_CLASS(PHCollectionList, NSObject);

  // `folder` is the path below the library folder; `albumIdentifier` its album's identifier,
  // from which the list's own is made.
  static Ref<PHCollectionList> listOfFolder(const std::string& folder,
                                            const std::string& albumIdentifier);
  static Ref<PHFetchResult> fetchCollectionsInCollectionList_options(
      const Ref<PHCollectionList>& list, const Ref<PHFetchOptions>& options);

  const std::string& localIdentifier() const { return localIdentifier_; }
  const std::string& localizedTitle() const { return localizedTitle_; }
  long collectionListType() const { return PHCollectionListTypeFolder; }
  long collectionListSubtype() const { return PHCollectionListSubtypeRegularFolder; }
  const std::string& folder() const { return folder_; }

 private:
  std::string localIdentifier_;
  std::string localizedTitle_;
  std::string folder_;
};
