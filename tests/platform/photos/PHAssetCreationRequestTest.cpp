/*
 * Checks that assets created inside a library change become files in the photo folder and rows in
 * the index together, or not at all. Each test makes its requests in a block passed to change(),
 * which waits for the result, then compares the files on disk with what a fetch returns.
 * Permission status is process-wide, so the test that alters it sets it back to authorized.
 */
#include "platform/photos/PHAssetCreationRequest.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/graphics/UIImage.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoChangeCounter.h"
#include "tests/platform/photos/PhotoLibraryFixture.h"

namespace {

using namespace photos;

class PHAssetCreationRequestTest : public PhotoLibraryFixture {
 protected:
  struct Outcome {
    bool success = false;
    Ref<NSError> error;
  };
  // Runs one change and waits for its completion (which comes on the library's queue).
  Outcome change(std::function<void()> changes) {
    // The callback refers to this local promise, which is sound because get() blocks until the
    // value is set. Calling this from the library's own queue would wait forever, as the
    // completion arrives there.
    std::promise<Outcome> done;
    PHPhotoLibrary::sharedPhotoLibrary()->performChanges_completionHandler(
        std::move(changes), [&done](bool success, Ref<NSError> error) {
          done.set_value({success, error});
        });
    return done.get_future().get();
  }
  // Looks at the top level only, so a subfolder appears as a name. Sorted because directory
  // iteration has no fixed order.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(photos())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The number follows the highest one at the top level: 7 gives IMG_0008, and IMG_0042 in the Trips
// folder doesn't count. The extension fits the PNG data and is in upper case.
TEST_F(PHAssetCreationRequestTest, ANewPhotoTakesTheNextNumberAndThePlaceholdersIdentifier) {
  add("IMG_0007.JPG", photos::jpeg(10, 10));
  add("Trips/IMG_0042.JPG", photos::jpeg(10, 10));
  scan();
  auto counter = objc_new<PhotoChangeCounter>();
  PHPhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(counter);
  std::string identifier;
  const Outcome outcome = change([&] {
    auto request = PHAssetCreationRequest::creationRequestForAsset();
    ASSERT_NE(request, nullptr);
    request->addResourceWithType_data_options(PHAssetResourceTypePhoto,
                                              fixtures::halvesFile(16, 8, ".png"), {});
    request->creationDate = NSDate::dateWithTimeIntervalSince1970(1000);
    // The identifier is known before the change is applied, and the fetch below must find the
    // finished asset under it.
    identifier = request->placeholderForCreatedAsset()->localIdentifier();
  });
  ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description() : "");
  EXPECT_EQ(files(), (std::vector<std::string>{"IMG_0007.JPG", "IMG_0008.PNG", "Trips"}));
  // An empty block run through the library's queue lets the work queued before it finish, so the
  // observer's count is final when read.
  dispatch_sync(PHPhotoLibrary::sharedPhotoLibrary()->queue(), [] {});
  EXPECT_EQ(counter->changes, 1);
  auto found = PHAsset::fetchAssetsWithLocalIdentifiers_options({identifier}, nullptr);
  ASSERT_EQ(found->count(), 1u);
  auto asset = std::dynamic_pointer_cast<PHAsset>(found->firstObject());
  EXPECT_EQ(asset->valueForKey("filename"), "IMG_0008.PNG");
  EXPECT_EQ(asset->pixelWidth(), 16);
  EXPECT_EQ(asset->creationDate().timeIntervalSince1970(), 1000);
  // A later scan finds the file already indexed.
  scan();
  // The new file was indexed by the change itself, so scanning again reports nothing. The total of
  // 3 is the two added files plus the created one.
  EXPECT_EQ(counter->changes, 1);
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 3u);
}

// The option {true} asks for a move: the source must be gone and the library file must hold the
// same bytes. In an empty library numbering starts at 1.
TEST_F(PHAssetCreationRequestTest, AVideoFileIsMovedIntoTheLibrary) {
  TestClip clip;
  clip.frames = 3;
  const fs::path source = root_ / "capture.mov";
  ASSERT_EQ(clip.write(source), "");
  // Read before the change, since the source no longer exists afterwards.
  const ImageBytes bytes = fixtures::readBytes(source.string());
  const Outcome outcome = change([&] {
    auto request = PHAssetCreationRequest::creationRequestForAsset();
    request->addResourceWithType_fileURL_options(PHAssetResourceTypeVideo,
                                                 "file://" + source.string(), {true});
  });
  ASSERT_TRUE(outcome.success);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(fixtures::readBytes((photos() / "IMG_0001.MOV").string()), bytes);
  auto all = PHAsset::fetchAssetsWithOptions(nullptr);
  ASSERT_EQ(all->count(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<PHAsset>(all->firstObject())->mediaType(),
            PHAssetMediaTypeVideo);
}

// A change is applied as a whole. In the last row the video request is good and the image data
// isn't, and still the video must stay where it was.
TEST_F(PHAssetCreationRequestTest, AFailedChangeLeavesNoFileAndNoRow) {
  TestClip clip;
  clip.frames = 3;
  const fs::path source = root_ / "capture.mp4";
  ASSERT_EQ(clip.write(source), "");
  struct Case {
    const char* name;
    Status status;
    long code;
    bool secondIsBad;
  };
  // Missing permission fails with 3311 before the resources matter. Limited access is enough to
  // create assets, so the last row gets as far as the bad data and fails with 3302.
  const Case cases[] = {
      {"denied", Status::denied, 3311, false},
      {"not determined", Status::notDetermined, 3311, false},
      {"one bad resource", Status::limited, 3302, true},
  };
  // The rows share one source file, which works only because each failed change leaves it in
  // place.
  for (const Case& c : cases) {
    DevicePermissions::current().setStatus("photos", c.status);
    const Outcome outcome = change([&] {
      auto moved = PHAssetCreationRequest::creationRequestForAsset();
      moved->addResourceWithType_fileURL_options(PHAssetResourceTypeVideo, source.string(), {true});
      auto image = PHAssetCreationRequest::creationRequestForAsset();
      image->addResourceWithType_data_options(
          PHAssetResourceTypePhoto, c.secondIsBad ? ImageBytes{'n', 'o'} : photos::jpeg(4, 4), {});
    });
    EXPECT_FALSE(outcome.success) << c.name;
    ASSERT_NE(outcome.error, nullptr) << c.name;
    EXPECT_EQ(outcome.error->code(), c.code) << c.name;
    EXPECT_TRUE(fs::exists(source)) << c.name;
    // The photo folder may not have been created at all, which counts as empty.
    EXPECT_TRUE(!fs::exists(photos()) || fs::is_empty(photos())) << c.name;
  }
  // Access is restored first, so that a count of 0 means no rows and not a refused fetch.
  DevicePermissions::current().setStatus("photos", Status::authorized);
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 0u);
}

// A request can be made only while a change block runs. Inside one, a null image gives no request
// and doesn't fail the change, so exactly one file results. It is a JPG although the image was
// read from PNG data, because only the decoded image is handed over.
TEST_F(PHAssetCreationRequestTest, RequestsOutsideAChangeAreRefused) {
  EXPECT_EQ(PHAssetCreationRequest::creationRequestForAsset(), nullptr);
  const Outcome outcome = change([] {
    auto image = UIImage::imageWithData(fixtures::halvesFile(8, 8, ".png"));
    EXPECT_NE(PHAssetCreationRequest::creationRequestForAssetFromImage(image), nullptr);
    EXPECT_EQ(PHAssetCreationRequest::creationRequestForAssetFromImage(nullptr), nullptr);
  });
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(files(), (std::vector<std::string>{"IMG_0001.JPG"}));
}

}  // namespace
