#pragma once

#include <string>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/location/CLLocation.h"
#include "platform/objc/NSObject.h"
#include "platform/photos/PHAssetRecord.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"

class PHAssetCollection;

// One media file of the library as the index describes it, frozen at the moment it was read.
// Fetches see what the library's authorization lets the application see (nothing before
// access is granted, the chosen files under limited access) and wait for an index scan in
// progress. Any thread.
class PHAsset : public NSObject {
  OBJC_CLASS(PHAsset, NSObject);

  static Ref<PHAsset> withRecord(PHAssetRecord record);

  // Every visible asset but the hidden and deleted ones.
  static Ref<PHFetchResult> fetchAssetsWithOptions(const Ref<PHFetchOptions>& options);
  static Ref<PHFetchResult> fetchAssetsWithMediaType_options(long mediaType,
                                                             const Ref<PHFetchOptions>& options);
  static Ref<PHFetchResult> fetchAssetsInAssetCollection_options(
      const Ref<PHAssetCollection>& collection, const Ref<PHFetchOptions>& options);
  // In the order of the identifiers; unknown or invisible ones are left out.
  static Ref<PHFetchResult> fetchAssetsWithLocalIdentifiers_options(
      const std::vector<std::string>& identifiers, const Ref<PHFetchOptions>& options);

  const std::string& localIdentifier() const { return record_.localIdentifier; }
  long mediaType() const { return record_.mediaType; }
  unsigned long mediaSubtypes() const { return record_.mediaSubtypes; }
  long pixelWidth() const { return record_.pixelWidth; }
  long pixelHeight() const { return record_.pixelHeight; }
  double duration() const { return record_.duration; }
  NSDate creationDate() const {
    return NSDate::dateWithTimeIntervalSince1970(record_.creationDate);
  }
  // Null when the file tells no position.
  Ref<CLLocation> location() const;
  bool isFavorite() const { return record_.favorite; }
  bool isHidden() const { return record_.hidden; }
  // Key-value reading of the texts the device answers by key: "filename" and
  // "uniformTypeIdentifier"; empty for other keys.
  std::string valueForKey(const std::string& key) const;
  bool isEqual(const Ref<NSObject>& other) const;

  // The stand-in's own: where the bytes are, and the index row.
  std::string filePath() const;
  const PHAssetRecord& record() const { return record_; }

 private:
  PHAssetRecord record_;
};
