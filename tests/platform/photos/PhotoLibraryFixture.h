// A photo library in a temporary sandbox, with access granted, on the virtual clock.
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/photos/PhotoFixtures.h"

namespace photos {

namespace fs = std::filesystem;
using Status = DevicePermissions::Status;

// Points the platform's home directory at a new temporary folder before each test and puts the
// shared state back afterwards. Tests place images and a flags file under root_, call scan() to
// have them indexed, then pick the fetch results apart with the static helpers.
class PhotoLibraryFixture : public RunLoopFixture {
 protected:
  void SetUp() override {
    RunLoopFixture::SetUp();
    // mkdtemp writes the real name over the six X characters in place, so the pattern has to be a
    // mutable string that outlives the call.
    std::string pattern = (fs::temp_directory_path() / "orvo-photos-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    NSSetHomeDirectory(root_.string());
    DevicePermissions::resetForTesting();
    DevicePermissions::current().setStatus("photos", Status::authorized);
    PHPhotoLibrary::resetForTesting();
  }
  void TearDown() override {
    // Queued work finishes while the sandbox and the library still exist. The folder goes after
    // the library is reset and the home directory no longer points into it.
    loop().runUntilIdle();
    PHPhotoLibrary::resetForTesting();
    DevicePermissions::resetForTesting();
    UIDeviceSettings::current().applyJSON({{"systemVersion", "17.0"}});
    NSSetHomeDirectory("");
    fs::remove_all(root_);
    RunLoopFixture::TearDown();
  }
  fs::path photos() const { return root_ / "device" / "Photos"; }
  void add(const std::string& path, const ImageBytes& bytes) {
    photos::write(photos() / path, bytes);
  }
  // An ofstream creates no folders, so root_/device must exist before this is called. The
  // temporary stream closes at the end of the statement, which leaves the file complete on return.
  void flags(const std::string& json) { std::ofstream(root_ / "device" / "photos.json") << json; }
  // Scans and waits for the scan and the notices it sends.
  Ref<PHPhotoLibrary> scan() {
    auto library = PHPhotoLibrary::sharedPhotoLibrary();
    library->rescan();
    library->waitForIndex();
    dispatch_sync(library->queue(), [] {});
    return library;
  }
  static std::vector<std::string> names(const Ref<PHFetchResult>& result) {
    std::vector<std::string> found;
    result->enumerateObjectsUsingBlock([&](const Ref<NSObject>& object, unsigned long, bool*) {
      auto asset = std::dynamic_pointer_cast<PHAsset>(object);
      // An object that is not an asset shows up as "?", so a list comparison fails readably
      // instead of reading through null.
      found.push_back(asset ? asset->record().path : "?");
    });
    return found;
  }
  // The first asset with exactly this path wins; null when there is none.
  static Ref<PHAsset> only(const Ref<PHFetchResult>& result, const std::string& path) {
    for (unsigned long i = 0; i < result->count(); ++i) {
      auto asset = std::dynamic_pointer_cast<PHAsset>(result->objectAtIndex(i));
      if (asset && asset->record().path == path) return asset;
    }
    return nullptr;
  }
  static Ref<PHAssetCollection> smart(long subtype) {
    auto result = PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
        PHAssetCollectionTypeSmartAlbum, subtype, nullptr);
    return std::dynamic_pointer_cast<PHAssetCollection>(result->firstObject());
  }
  static Ref<PHFetchOptions> sorted(bool ascending) {
    auto options = objc_new<PHFetchOptions>();
    options->sortDescriptors = {
        NSSortDescriptor::sortDescriptorWithKey_ascending("creationDate", ascending)};
    return options;
  }

  fs::path root_;
};

}  // namespace photos
