#pragma once

#include <string>

#include "platform/objc/NSObject.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryStore.h"

enum PHAssetCollectionType : long {
  PHAssetCollectionTypeAlbum = 1,
  PHAssetCollectionTypeSmartAlbum = 2,
};

enum PHAssetCollectionSubtype : long {
  PHAssetCollectionSubtypeAlbumRegular = 2,
  PHAssetCollectionSubtypeAlbumSyncedAlbum = 5,
  PHAssetCollectionSubtypeAlbumMyPhotoStream = 100,
  PHAssetCollectionSubtypeAlbumCloudShared = 101,
  PHAssetCollectionSubtypeSmartAlbumVideos = 202,
  PHAssetCollectionSubtypeSmartAlbumFavorites = 203,
  PHAssetCollectionSubtypeSmartAlbumAllHidden = 205,
  PHAssetCollectionSubtypeSmartAlbumUserLibrary = 209,
  PHAssetCollectionSubtypeSmartAlbumRecentlyDeleted = 1000000201,
  PHAssetCollectionSubtypeAny = 0x7FFFFFFF,
};

// An album of the library. Smart albums: 209 the library (all but hidden and deleted), 203
// favourites, 202 videos, 205 hidden, 1000000201 recently deleted; their estimated count is
// NSNotFound, as the device gives none. User albums are the folders of device/Photos, at any
// depth, titled by their own name and holding the files directly inside them; their estimate
// is their count. A folder that holds folders is also a collection list (PHCollectionList).
class PHAssetCollection : public NSObject {
  OBJC_CLASS(PHAssetCollection, NSObject);

  static Ref<PHFetchResult> fetchAssetCollectionsWithType_subtype_options(
      long type, long subtype, const Ref<PHFetchOptions>& options);
  // The top-level folders' albums and collection lists, by name (an album before its list).
  static Ref<PHFetchResult> fetchTopLevelUserCollectionsWithOptions(
      const Ref<PHFetchOptions>& options);
  // The albums and lists of the folders directly inside `parent` ("" for the top), as above.
  static std::vector<Ref<NSObject>> userCollectionsIn(const std::string& parent);

  const std::string& localIdentifier() const { return localIdentifier_; }
  const std::string& localizedTitle() const { return localizedTitle_; }
  long assetCollectionType() const { return type_; }
  long assetCollectionSubtype() const { return subtype_; }
  unsigned long estimatedAssetCount() const { return estimatedAssetCount_; }
  // The index query behind the collection's assets.
  PHLibraryStore::Query query() const;

 private:
  static Ref<PHAssetCollection> smartAlbum(long subtype);
  static std::vector<Ref<NSObject>> userAlbums();
  static Ref<PHAssetCollection> userAlbum(const PHLibraryStore::Album& album);

  std::string localIdentifier_;
  std::string localizedTitle_;
  long type_ = PHAssetCollectionTypeAlbum;
  long subtype_ = PHAssetCollectionSubtypeAlbumRegular;
  unsigned long estimatedAssetCount_ = 0;
  std::string album_;
};
