/*
 * Checks how a folder of media files becomes a photo library: which files a scan indexes, what it
 * reads from their headers, and how later scans pick up edits and removals. Tests write files and
 * flags first, then scan, then fetch, since a fetch reflects the last scan and not the folder
 * itself. Subfolders appear as albums and collection lists, while marks in the flags decide which
 * smart albums hold an asset. Device permission and the limited selection filter what fetches
 * return, and change observers are counted to see when the library announces something.
 */
#include "platform/photos/PHPhotoLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSIndexSet.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHMediaProbe.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoChangeCounter.h"
#include "tests/platform/photos/PhotoLibraryFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace photos;

class PHPhotoLibraryTest : public PhotoLibraryFixture {};

TEST_F(PHPhotoLibraryTest, AScanIndexesMediaWithTheirHeaderFields) {
  // Orientation 6 and a +02:00 offset make the indexed values differ from the stored ones: the
  // picture is 20 x 40 upright, and 10:00 local time is 08:00 UTC, or 1619856000.
  add("IMG_0001.JPG", photos::jpeg(40, 20, {"2021:05:01 10:00:00", "+02:00", 48.5, -2.25, 6}));
  add("Trips/IMG_0002.JPG", photos::jpeg(30, 20));
  add("Trips/Deep/IMG_0003.png", fixtures::halvesFile(8, 6, ".png"));
  // The next four entries must stay out of the index: a file that is not media, a JPEG with a
  // broken header, a hidden file, and a link that would otherwise list the first picture twice.
  add("notes.txt", {'h', 'i'});
  add("broken.jpg", {0xFF, 0xD8, 0x00});
  add(".hidden.jpg", photos::jpeg(8, 8));
  fs::create_symlink(photos() / "IMG_0001.JPG", photos() / "link.jpg");
  TestClip clip;
  // 12 frames at 120 per second last 0.1 s, and that rate is what earns the high frame rate
  // subtype checked below.
  clip.fps = 120;
  clip.frames = 12;
  clip.audio = false;
  clip.tags = {{"creation_time", "2020-01-02T03:04:05.000000Z"}};
  ASSERT_EQ(clip.write(photos() / "slow.mp4"), "");
  fs::create_directories(photos() / "Empty");

  scan();
  auto all = PHAsset::fetchAssetsWithOptions(nullptr);
  auto sortedNames = names(all);
  // Sorted by byte value, so names starting with a capital come before slow.mp4.
  std::sort(sortedNames.begin(), sortedNames.end());
  EXPECT_EQ(sortedNames, (std::vector<std::string>{"IMG_0001.JPG", "Trips/Deep/IMG_0003.png",
                                                   "Trips/IMG_0002.JPG", "slow.mp4"}));
  ASSERT_TRUE(fs::exists(root_ / "device" / "Photos.sqlite"));

  auto first = only(all, "IMG_0001.JPG");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->mediaType(), PHAssetMediaTypeImage);
  EXPECT_EQ(first->valueForKey("filename"), "IMG_0001.JPG");
  EXPECT_EQ(first->valueForKey("uniformTypeIdentifier"), "public.jpeg");
  EXPECT_EQ(first->pixelWidth(), 20);  // orientation 6: turned upright
  EXPECT_EQ(first->pixelHeight(), 40);
  EXPECT_DOUBLE_EQ(first->creationDate().timeIntervalSince1970(), 1619856000.0);
  ASSERT_NE(first->location(), nullptr);
  EXPECT_NEAR(first->location()->latitude(), 48.5, 1e-9);
  EXPECT_NEAR(first->location()->longitude(), -2.25, 1e-9);

  auto video = only(all, "slow.mp4");
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->mediaType(), PHAssetMediaTypeVideo);
  EXPECT_EQ(video->mediaSubtypes(), PHAssetMediaSubtypeVideoHighFrameRate);
  EXPECT_EQ(video->pixelWidth(), 160);
  EXPECT_NEAR(video->duration(), 0.1, 0.02);
  EXPECT_DOUBLE_EQ(video->creationDate().timeIntervalSince1970(), 1577934245.0);

  // Without an EXIF date the file's own time counts.
  auto plain = only(all, "Trips/IMG_0002.JPG");
  ASSERT_NE(plain, nullptr);
  // The file clock may count from another epoch than Unix time, so the time is converted to the
  // system clock before it is compared.
  const auto fileTime = fs::last_write_time(photos() / "Trips/IMG_0002.JPG");
  const double seconds =
      std::chrono::duration<double>(std::chrono::file_clock::to_sys(fileTime).time_since_epoch())
          .count();
  EXPECT_NEAR(plain->creationDate().timeIntervalSince1970(), seconds, 1e-3);
  EXPECT_EQ(plain->location(), nullptr);
}

TEST_F(PHPhotoLibraryTest, RescansSkipUnchangedFilesAndFollowChangesAndRemovals) {
  add("a.jpg", photos::jpeg(10, 10));
  add("b.jpg", photos::jpeg(10, 10));
  auto counter = objc_new<PhotoChangeCounter>();
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  // Registered before the first scan, so the count covers that scan too: two new files make one
  // announcement, not two.
  library->registerChangeObserver(counter);
  scan();
  EXPECT_EQ(counter->changes, 1);
  const std::string identifier =
      only(PHAsset::fetchAssetsWithOptions(nullptr), "a.jpg")->localIdentifier();

  // Same size and time: the file is not read again, and nothing is announced.
  const auto time = fs::last_write_time(photos() / "a.jpg");
  // The 12 x 10 picture is cut or padded to the byte count of the 10 x 10 one, so size alone
  // cannot reveal the new content.
  ImageBytes same = photos::jpeg(10, 10);
  auto other = photos::jpeg(12, 10);
  other.resize(same.size());
  add("a.jpg", other);
  // Writing the file gave it a new time, so the old one is put back after the write. The width
  // still reads 10 afterwards, which shows the file was not opened again.
  fs::last_write_time(photos() / "a.jpg", time);
  scan();
  EXPECT_EQ(counter->changes, 1);
  EXPECT_EQ(only(PHAsset::fetchAssetsWithOptions(nullptr), "a.jpg")->pixelWidth(), 10);

  // Changed files are read again under the same identifier; removed ones leave.
  add("a.jpg", photos::jpeg(30, 10));
  fs::remove(photos() / "b.jpg");
  // One edit and one removal found by the same scan are announced together, taking the count from
  // 1 to 2.
  scan();
  EXPECT_EQ(counter->changes, 2);
  auto all = PHAsset::fetchAssetsWithOptions(nullptr);
  EXPECT_EQ(names(all), (std::vector<std::string>{"a.jpg"}));
  EXPECT_EQ(only(all, "a.jpg")->pixelWidth(), 30);
  EXPECT_EQ(only(all, "a.jpg")->localIdentifier(), identifier);

  // From here the observer must hear nothing, so the scan that finds c.jpg leaves the count at 2.
  library->unregisterChangeObserver(counter);
  add("c.jpg", photos::jpeg(10, 10));
  scan();
  EXPECT_EQ(counter->changes, 2);
}

TEST_F(PHPhotoLibraryTest, MarksPlaceAssetsInTheSmartAlbums) {
  add("fav.jpg", photos::jpeg(10, 10));
  add("hid.jpg", photos::jpeg(10, 10));
  add("del.jpg", photos::jpeg(10, 10));
  add("Trips/t.jpg", photos::jpeg(10, 10));
  add("Trips/gone.jpg", photos::jpeg(10, 10));
  fs::create_directories(photos() / "Empty");
  TestClip clip;
  clip.frames = 3;
  ASSERT_EQ(clip.write(photos() / "v.mov"), "");
  // The string "yes" is not a boolean and does not hide fav.jpg, which stays in the library and
  // the favorites. Deletion outweighs other marks: del.jpg is a favorite too, yet it shows only
  // among the recently deleted.
  flags(R"({"assets": {"fav.jpg": {"favorite": true, "hidden": "yes"}, "hid.jpg": {"hidden": true},
           "del.jpg": {"deleted": true, "favorite": true}, "Trips/gone.jpg": {"deleted": true},
           "v.mov": {"cloud": {"ms": 500, "fail": true}}}})");
  scan();
  struct Case {
    long subtype;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {PHAssetCollectionSubtypeSmartAlbumUserLibrary, {"Trips/t.jpg", "fav.jpg", "v.mov"}},
      {PHAssetCollectionSubtypeSmartAlbumFavorites, {"fav.jpg"}},
      {PHAssetCollectionSubtypeSmartAlbumVideos, {"v.mov"}},
      {PHAssetCollectionSubtypeSmartAlbumAllHidden, {"hid.jpg"}},
      {PHAssetCollectionSubtypeSmartAlbumRecentlyDeleted, {"Trips/gone.jpg", "del.jpg"}},
  };
  for (const Case& c : cases) {
    auto album = smart(c.subtype);
    ASSERT_NE(album, nullptr) << c.subtype;
    // Smart albums give no estimate and answer kNotFound, while the folder albums further down
    // give a real count.
    EXPECT_EQ(album->estimatedAssetCount(), NSIndexSet::kNotFound);
    auto found = names(PHAsset::fetchAssetsInAssetCollection_options(album, nullptr));
    // Fetch order is not under test here, so names are sorted to match the lists above, capitals
    // first.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.paths) << c.subtype;
  }
  auto video = only(PHAsset::fetchAssetsWithOptions(nullptr), "v.mov");
  ASSERT_TRUE(video->record().cloudMs.has_value());
  EXPECT_EQ(*video->record().cloudMs, 500);
  EXPECT_TRUE(video->record().cloudFail);

  auto albums = PHAssetCollection::fetchTopLevelUserCollectionsWithOptions(nullptr);
  // Folders become albums in title order, even when empty. Trips counts 1 of its 2 files because
  // gone.jpg is marked deleted.
  ASSERT_EQ(albums->count(), 2u);
  auto empty = std::dynamic_pointer_cast<PHAssetCollection>(albums->objectAtIndex(0));
  auto trips = std::dynamic_pointer_cast<PHAssetCollection>(albums->objectAtIndex(1));
  EXPECT_EQ(empty->localizedTitle(), "Empty");
  EXPECT_EQ(empty->estimatedAssetCount(), 0u);
  EXPECT_EQ(trips->localizedTitle(), "Trips");
  EXPECT_EQ(trips->estimatedAssetCount(), 1u);
  EXPECT_EQ(names(PHAsset::fetchAssetsInAssetCollection_options(trips, nullptr)),
            (std::vector<std::string>{"Trips/t.jpg"}));
}

TEST_F(PHPhotoLibraryTest, FetchOptionsFilterByMediaTypeAndSortByCreationDate) {
  add("old.jpg", photos::jpeg(10, 10, {"2001:01:01 00:00:00", "+00:00"}));
  add("new.jpg", photos::jpeg(10, 10, {"2021:01:01 00:00:00", "+00:00"}));
  add("mid.jpg", photos::jpeg(10, 10, {"2011:01:01 00:00:00", "+00:00"}));
  TestClip clip;
  clip.frames = 3;
  // The clip's date falls between mid.jpg and new.jpg, so a sort that handled pictures and videos
  // separately would put it in the wrong place.
  clip.tags = {{"creation_time", "2015-01-01T00:00:00Z"}};
  ASSERT_EQ(clip.write(photos() / "clip.mp4"), "");
  scan();
  EXPECT_EQ(names(PHAsset::fetchAssetsWithOptions(sorted(false))),
            (std::vector<std::string>{"new.jpg", "clip.mp4", "mid.jpg", "old.jpg"}));
  auto images = sorted(true);
  images->predicate = NSPredicate::predicateWithFormat("mediaType == %ld", PHAssetMediaTypeImage);
  EXPECT_EQ(names(PHAsset::fetchAssetsWithOptions(images)),
            (std::vector<std::string>{"old.jpg", "mid.jpg", "new.jpg"}));
  auto videos = objc_new<PHFetchOptions>();
  videos->predicate = NSPredicate::predicateWithFormat("mediaType == %ld", PHAssetMediaTypeVideo);
  EXPECT_EQ(names(PHAsset::fetchAssetsWithOptions(videos)), (std::vector<std::string>{"clip.mp4"}));
  auto unknown = objc_new<PHFetchOptions>();
  // A predicate the library does not support yields an empty result rather than an unfiltered one.
  unknown->predicate = NSPredicate::predicateWithFormat("favorite == %ld OR 1", 1);
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions(unknown)->count(), 0u);
}

TEST_F(PHPhotoLibraryTest, AuthorizationFollowsTheDevicePermissionAndSystemVersion) {
  struct Case {
    Status status;
    const char* version;
    long plain;
    long readWrite;
  };
  // The call without an access level reports limited access as 3, the same as authorized. Asking
  // for read-write access tells the two apart with 4 under 17.0, but under 13.7 both calls answer
  // 3.
  const Case cases[] = {
      {Status::notDetermined, "17.0", 0, 0}, {Status::restricted, "17.0", 1, 1},
      {Status::denied, "17.0", 2, 2},        {Status::authorized, "17.0", 3, 3},
      {Status::limited, "17.0", 3, 4},       {Status::limited, "13.7", 3, 3},
  };
  for (const Case& c : cases) {
    DevicePermissions::current().setStatus("photos", c.status);
    UIDeviceSettings::current().applyJSON({{"systemVersion", c.version}});
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), c.plain) << c.version;
    EXPECT_EQ(PHPhotoLibrary::authorizationStatusForAccessLevel(PHAccessLevelReadWrite),
              c.readWrite)
        << c.version;
  }
}

TEST_F(PHPhotoLibraryTest, AccessDecidesWhatFetchesSee) {
  add("a.jpg", photos::jpeg(10, 10));
  add("Trips/b.jpg", photos::jpeg(10, 10));
  scan();
  DevicePermissions::current().setStatus("photos", Status::denied);
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 0u);
  EXPECT_EQ(PHAssetCollection::fetchTopLevelUserCollectionsWithOptions(nullptr)->count(), 0u);

  DevicePermissions::current().setStatus("photos", Status::limited);
  // Entries that are not strings, such as 3, and paths that match no file are skipped without
  // spoiling the rest of the list.
  PHPhotoLibrary::applyDeviceJSON({{"limitedPhotos", {"Trips/b.jpg", 3, "missing.jpg"}}});
  EXPECT_EQ(names(PHAsset::fetchAssetsWithOptions(nullptr)),
            (std::vector<std::string>{"Trips/b.jpg"}));

  auto counter = objc_new<PhotoChangeCounter>();
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  library->registerChangeObserver(counter);
  library->setLimitedPhotos({"a.jpg"});
  // The empty block waits behind work already on the library's queue, so the announcement has been
  // counted before the check reads it.
  dispatch_sync(library->queue(), [] {});
  EXPECT_EQ(counter->changes, 1);
  auto all = PHAsset::fetchAssetsWithOptions(nullptr);
  EXPECT_EQ(names(all), (std::vector<std::string>{"a.jpg"}));
  const std::string id = std::dynamic_pointer_cast<PHAsset>(all->firstObject())->localIdentifier();
  // Unknown identifiers are left out of the result, so two asked for give one found.
  EXPECT_EQ(PHAsset::fetchAssetsWithLocalIdentifiers_options({id, "nope"}, nullptr)->count(), 1u);
}

// Needs no photo folder, since the parsers work on text alone. An offset is subtracted to reach
// UTC: 10:00 at -0130 is 11:30 UTC, and 03:04:05.5 at +01:00 is 02:04:05.5. Text that does not
// parse in full gives no value, whether it has month 13, blanks in place of digits, trailing
// characters or a date without a time.
TEST(PHMediaProbeTest, DatesAndPositionsFromText) {
  EXPECT_EQ(PHMediaProbe::exifDate("2021:05:01 10:00:00", "+02:00"), 1619856000.0);
  EXPECT_EQ(PHMediaProbe::exifDate("2021:05:01 10:00:00", "-0130"), 1619868600.0);
  EXPECT_FALSE(PHMediaProbe::exifDate("2021:13:01 10:00:00", "+00:00"));
  EXPECT_FALSE(PHMediaProbe::exifDate("    :  :     :  :  ", ""));
  EXPECT_FALSE(PHMediaProbe::exifDate("2021:05:01 10:00:00junk", "+00:00"));
  EXPECT_EQ(PHMediaProbe::isoDate("2020-01-02T03:04:05Z"), 1577934245.0);
  EXPECT_EQ(PHMediaProbe::isoDate("2020-01-02T03:04:05.5+01:00"), 1577930645.5);
  EXPECT_FALSE(PHMediaProbe::isoDate("2020-01-02"));
  // The third number, the altitude, is accepted and dropped. A latitude of 95 is refused further
  // down because it lies beyond 90.
  auto position = PHMediaProbe::iso6709("+37.3349-122.0090+010.000/");
  ASSERT_TRUE(position);
  EXPECT_DOUBLE_EQ(position->first, 37.3349);
  EXPECT_DOUBLE_EQ(position->second, -122.009);
  EXPECT_FALSE(PHMediaProbe::iso6709("+95.0+10.0/"));
  EXPECT_FALSE(PHMediaProbe::iso6709("abc"));
}

TEST_F(PHPhotoLibraryTest, FoldersInsideFoldersAreAlbumsInCollectionLists) {
  add("top.jpg", photos::jpeg(10, 10));
  add("Trips/t.jpg", photos::jpeg(10, 10));
  add("Trips/Italy/rome.jpg", photos::jpeg(10, 10));
  add("Trips/Italy/Venice/v.jpg", photos::jpeg(10, 10));
  fs::create_directories(photos() / "Trips" / "France");
  // A hidden folder is skipped together with what lies inside it, so neither .cache nor Inner may
  // turn up in the lists below.
  fs::create_directories(photos() / "Trips" / ".cache" / "Inner");
  scan();
  struct Seen {
    std::string kind, title;
    // Needed so that gtest can compare whole vectors of these.
    bool operator==(const Seen&) const = default;
  };
  // Turns a fetch result into kinds and titles in fetch order. An object of neither kind is passed
  // over and so shows as a missing entry.
  auto seen = [](const Ref<PHFetchResult>& result) {
    std::vector<Seen> found;
    for (unsigned long i = 0; i < result->count(); ++i) {
      const Ref<NSObject> object = result->objectAtIndex(i);
      if (auto album = std::dynamic_pointer_cast<PHAssetCollection>(object)) {
        found.push_back({"album", album->localizedTitle()});
      } else if (auto list = std::dynamic_pointer_cast<PHCollectionList>(object)) {
        found.push_back({"list", list->localizedTitle()});
      }
    }
    return found;
  };
  auto top = PHAssetCollection::fetchTopLevelUserCollectionsWithOptions(nullptr);
  // A folder with subfolders appears twice under one title: as an album for the files directly in
  // it and as a list for its subfolders. top.jpg lies in no folder and adds no album.
  EXPECT_EQ(seen(top), (std::vector<Seen>{{"album", "Trips"}, {"list", "Trips"}}));
  auto trips = std::dynamic_pointer_cast<PHCollectionList>(top->objectAtIndex(1));
  ASSERT_NE(trips, nullptr);
  // The shared title makes distinct identifiers necessary, or looking one up could return the
  // other.
  EXPECT_NE(trips->localIdentifier(),
            std::dynamic_pointer_cast<PHAssetCollection>(top->objectAtIndex(0))->localIdentifier());
  auto inTrips = PHCollectionList::fetchCollectionsInCollectionList_options(trips, nullptr);
  EXPECT_EQ(seen(inTrips),
            (std::vector<Seen>{{"album", "France"}, {"album", "Italy"}, {"list", "Italy"}}));
  auto italy = std::dynamic_pointer_cast<PHAssetCollection>(inTrips->objectAtIndex(1));
  // Counts rome.jpg alone; the picture in Venice belongs to the nested album.
  EXPECT_EQ(italy->estimatedAssetCount(), 1u);
  EXPECT_EQ(names(PHAsset::fetchAssetsInAssetCollection_options(italy, nullptr)),
            (std::vector<std::string>{"Trips/Italy/rome.jpg"}));
  auto venice = PHCollectionList::fetchCollectionsInCollectionList_options(
      std::dynamic_pointer_cast<PHCollectionList>(inTrips->objectAtIndex(2)), nullptr);
  EXPECT_EQ(seen(venice), (std::vector<Seen>{{"album", "Venice"}}));
  // Every album, nested or not; the library still holds every file.
  auto albums = PHAssetCollection::fetchAssetCollectionsWithType_subtype_options(
      PHAssetCollectionTypeAlbum, PHAssetCollectionSubtypeAny, nullptr);
  // The four albums are Trips, France, Italy and Venice. Lists are not counted, and France is
  // there although it is empty.
  EXPECT_EQ(albums->count(), 4u);
  EXPECT_EQ(PHAsset::fetchAssetsWithOptions(nullptr)->count(), 4u);

  // The list was fetched while access was granted, but permission is checked again on each fetch,
  // so holding it gives no way around a denial.
  DevicePermissions::current().setStatus("photos", Status::denied);
  EXPECT_EQ(PHCollectionList::fetchCollectionsInCollectionList_options(trips, nullptr)->count(),
            0u);
}

// A device without a photo folder has its library indexed when first used: nothing is
// created before, the first caller waits for the scan and sees what is there by then, and an
// observer registered by that first use hears no change of the start scan.
TEST_F(PHPhotoLibraryTest, WithoutAPhotoFolderTheFirstUseIndexesAndWaits) {
  // This test never calls scan(): the indexing has to come from the first use of the library.
  // Running the loop to idle gives any premature indexing a chance to create the database, which
  // must not exist yet.
  PHPhotoLibrary::startIndexingWhenNeeded();
  loop().runUntilIdle();
  EXPECT_FALSE(fs::exists(root_ / "device" / "Photos.sqlite"));
  add("IMG_0001.JPG", photos::jpeg(40, 20));

  auto counter = objc_new<PhotoChangeCounter>();
  auto library = PHPhotoLibrary::sharedPhotoLibrary();
  library->registerChangeObserver(counter);
  EXPECT_EQ(names(PHAsset::fetchAssetsWithOptions(nullptr)),
            std::vector<std::string>{"IMG_0001.JPG"});
  // Lets a late announcement from the start scan reach the counter before it is checked for zero.
  dispatch_sync(library->queue(), [] {});
  EXPECT_EQ(counter->changes, 0);
}

}  // namespace
