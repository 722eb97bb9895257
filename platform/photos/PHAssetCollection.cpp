/*
 * Turns the photo library's contents into album objects from two sources: a fixed table of smart
 * albums, and the store's list of folder albums, whose names are '/'-separated paths. The fetches
 * come back empty unless read-write access is authorized or limited, and wrap what they find in a
 * PHFetchResult. Each collection keeps a subtype or an album path, from which query() rebuilds the
 * index query for its assets; a user album is counted through that same query while it is being
 * made.
 */
#include "platform/photos/PHAssetCollection.h"

#include <algorithm>

#include "platform/foundation/NSIndexSet.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHPhotoLibrary.h"

OBJC_IMPLEMENT(PHAssetCollection) {}

namespace {

struct SmartAlbum {
  long subtype;
  const char* title;
  PHLibraryStore::Scope scope;
};
// In the order the library lists them.
constexpr SmartAlbum kSmartAlbums[] = {
    {PHAssetCollectionSubtypeSmartAlbumVideos, "Videos", PHLibraryStore::Scope::videos},
    {PHAssetCollectionSubtypeSmartAlbumFavorites, "Favorites", PHLibraryStore::Scope::favorites},
    {PHAssetCollectionSubtypeSmartAlbumAllHidden, "Hidden", PHLibraryStore::Scope::hidden},
    {PHAssetCollectionSubtypeSmartAlbumUserLibrary, "Recents", PHLibraryStore::Scope::library},
    {PHAssetCollectionSubtypeSmartAlbumRecentlyDeleted, "Recently Deleted",
     PHLibraryStore::Scope::deleted},
};

// Limited access passes as well; any other status gives callers an empty result rather than an
// error.
bool accessGranted() {
  const long status = PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevelReadWrite);
  return status == PHAuthorizationStatusAuthorized || status == PHAuthorizationStatusLimited;
}

}  // namespace

Ref<PHAssetCollection> PHAssetCollection::smartAlbum(long subtype) {
  for (const SmartAlbum& album : kSmartAlbums) {
    if (album.subtype != subtype) continue;
    auto collection = objc_new<PHAssetCollection>();
    collection->localIdentifier_ = "SMART-" + std::to_string(subtype) + "/L0/040";
    collection->localizedTitle_ = album.title;
    collection->type_ = PHAssetCollectionTypeSmartAlbum;
    collection->subtype_ = subtype;
    collection->estimatedAssetCount_ = NSIndexSet::kNotFound;
    return collection;
  }
  return nullptr;
}

Ref<PHAssetCollection> PHAssetCollection::userAlbum(const PHLibraryStore::Album& album) {
  auto collection = objc_new<PHAssetCollection>();
  collection->localIdentifier_ = album.localIdentifier;
  // "Trips/Italy" becomes "Italy". With no '/', rfind gives npos, and npos + 1 wraps to 0, so the
  // whole name is kept.
  collection->localizedTitle_ = album.name.substr(album.name.rfind('/') + 1);
  collection->album_ = album.name;
  // Must follow the assignment of album_, which query() reads; type_ still has its default, so
  // query() takes the album branch.
  collection->estimatedAssetCount_ =
      PHPhotoLibrary::sharedPhotoLibrary()->visibleRowIDs(collection->query()).size();
  return collection;
}

std::vector<Ref<NSObject>> PHAssetCollection::userAlbums() {
  std::vector<Ref<NSObject>> albums;
  if (!accessGranted()) return albums;
  for (const PHLibraryStore::Album& album : PHPhotoLibrary::sharedPhotoLibrary()->albums()) {
    albums.push_back(userAlbum(album));
  }
  return albums;
}

std::vector<Ref<NSObject>> PHAssetCollection::userCollectionsIn(const std::string& parent) {
  std::vector<Ref<NSObject>> found;
  if (!accessGranted()) return found;
  const std::string prefix = parent.empty() ? "" : parent + "/";
  // One copy of the list serves both the loop and the search for subfolders inside it.
  const std::vector<PHLibraryStore::Album> all = PHPhotoLibrary::sharedPhotoLibrary()->albums();
  for (const PHLibraryStore::Album& album : all) {
    // Keeps direct children only. For "Trips" the prefix is "Trips/" (6 characters): "Trips/Italy"
    // passes, "Trips/Italy/Rome" has a further '/' and is skipped. An empty prefix matches
    // everything, leaving the names without '/'.
    if (album.name.compare(0, prefix.size(), prefix) != 0 ||
        album.name.find('/', prefix.size()) != std::string::npos) {
      continue;
    }
    found.push_back(userAlbum(album));
    // The closing '/' stops "Trips" from taking "Trips2/Rome" as its own subfolder.
    const std::string inside = album.name + "/";
    const bool holdsFolders = std::any_of(all.begin(), all.end(), [&](const auto& other) {
      return other.name.compare(0, inside.size(), inside) == 0;
    });
    if (holdsFolders)
      found.push_back(PHCollectionList::listOfFolder(album.name, album.localIdentifier));
  }
  return found;
}

Ref<PHFetchResult> PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
    long type, long subtype, const Ref<PHFetchOptions>&) {
  std::vector<Ref<NSObject>> found;
  // The access test stands only here because userAlbums() makes its own. A smart album fetch
  // without access fails the type test below and ends with an empty result.
  if (type == PHAssetCollectionTypeSmartAlbum && accessGranted()) {
    for (const SmartAlbum& album : kSmartAlbums) {
      if (subtype == PHAssetCollectionSubtypeAny || subtype == album.subtype) {
        found.push_back(smartAlbum(album.subtype));
      }
    }
  } else if (type == PHAssetCollectionTypeAlbum &&
             (subtype == PHAssetCollectionSubtypeAny ||
              subtype == PHAssetCollectionSubtypeAlbumRegular)) {
    found = userAlbums();
  }
  return PHFetchResult::withObjects(std::move(found));
}

Ref<PHFetchResult> PHAssetCollection::fetchTopLevelUserCollectionsWithOptions(
    const Ref<PHFetchOptions>&) {
  return PHFetchResult::withObjects(userCollectionsIn(""));
}

PHLibraryStore::Query PHAssetCollection::query() const {
  PHLibraryStore::Query query;
  if (type_ == PHAssetCollectionTypeAlbum) {
    query.album = album_;
    return query;
  }
  // A subtype not in the table leaves the query's scope at its default.
  for (const SmartAlbum& album : kSmartAlbums) {
    if (album.subtype == subtype_) query.scope = album.scope;
  }
  return query;
}
