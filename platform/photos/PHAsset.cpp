/*
 * Turns fetch requests into lists of row ids and builds asset objects from those rows through a
 * loader. Rows and records come from the shared photo library's visible set, so its access rules
 * apply both when a list is made and when an asset is loaded. An asset then answers from its own
 * copy of the record.
 */
#include "platform/photos/PHAsset.h"

#include <filesystem>

#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHPhotoLibrary.h"

OBJC_IMPLEMENT(PHAsset) {}

namespace {

// Visibility is checked again at loading, so a row that has since disappeared from view gives null
// although its id is in the list.
Ref<NSObject> loadAsset(std::int64_t rowID) {
  auto record = PHPhotoLibrary::sharedPhotoLibrary()->visibleRecord(rowID);
  if (!record) return nullptr;
  return PHAsset::withRecord(std::move(*record));
}

// Works on its own copy of the query, which the options narrow in place. When they cannot be
// applied the result is empty and the library is not asked.
Ref<PHFetchResult> fetch(PHLibraryStore::Query query, const Ref<PHFetchOptions>& options) {
  if (!PHFetchOptions::applyTo(options, query)) return PHFetchResult::withRowIDs({}, loadAsset);
  return PHFetchResult::withRowIDs(PHPhotoLibrary::sharedPhotoLibrary()->visibleRowIDs(query),
                                   loadAsset);
}

}  // namespace

Ref<PHAsset> PHAsset::withRecord(PHAssetRecord record) {
  auto asset = objc_new<PHAsset>();
  asset->record_ = std::move(record);
  return asset;
}

Ref<PHFetchResult> PHAsset::fetchAssetsWithOptions(const Ref<PHFetchOptions>& options) {
  return fetch({}, options);
}

Ref<PHFetchResult> PHAsset::fetchAssetsWithMediaType_options(long mediaType,
                                                             const Ref<PHFetchOptions>& options) {
  // The options' own media type narrows further: a different one leaves nothing.
  if (options != nullptr && options->predicate != nullptr &&
      options->predicate->key() == "mediaType" && options->predicate->value() != mediaType) {
    // For example, asking for type 1 with a predicate for type 2 ends here.
    return PHFetchResult::withRowIDs({}, loadAsset);
  }
  PHLibraryStore::Query query;
  query.mediaType = mediaType;
  return fetch(query, options);
}

Ref<PHFetchResult> PHAsset::fetchAssetsInAssetCollection_options(
    const Ref<PHAssetCollection>& collection, const Ref<PHFetchOptions>& options) {
  if (collection == nullptr) return PHFetchResult::withRowIDs({}, loadAsset);
  return fetch(collection->query(), options);
}

Ref<PHFetchResult> PHAsset::fetchAssetsWithLocalIdentifiers_options(
    const std::vector<std::string>& identifiers, const Ref<PHFetchOptions>&) {
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  std::vector<std::int64_t> ids;
  for (const std::string& identifier : identifiers) {
    // An identifier given twice puts its row in the list twice.
    if (auto record = library->visibleRecordWithIdentifier(identifier)) {
      ids.push_back(record->rowID);
    }
  }
  return PHFetchResult::withRowIDs(std::move(ids), loadAsset);
}

Ref<CLLocation> PHAsset::location() const {
  // Tests whether the values are present, not whether they are zero, so latitude 0 and longitude 0
  // still make a location.
  if (!record_.latitude || !record_.longitude) return nullptr;
  CLLocation::Fix fix;
  fix.latitude = *record_.latitude;
  fix.longitude = *record_.longitude;
  return CLLocation::make(fix);
}

std::string PHAsset::valueForKey(const std::string& key) const {
  if (key == "filename") return record_.filename;
  if (key == "uniformTypeIdentifier") return record_.uniformTypeIdentifier;
  return "";
}

bool PHAsset::isEqual(const Ref<NSObject>& other) const {
  auto asset = std::dynamic_pointer_cast<PHAsset>(other);
  // Two copies read at different times are equal even if their other fields differ; null or an
  // object of another class is unequal.
  return asset != nullptr && asset->localIdentifier() == localIdentifier();
}

std::string PHAsset::filePath() const {
  const std::string folder = PHPhotoLibrary::sharedPhotoLibrary()->folder();
  if (folder.empty()) return "";
  // The record's path is joined to the library's current folder; without a folder the answer is
  // empty rather than a bare relative path.
  return (std::filesystem::path(folder) / record_.path).string();
}
