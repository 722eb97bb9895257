/*
 * Runs the picker's image manager against a photo library made of real files in a test folder. A
 * test writes files, scans them into the library, calls the shared manager and, where the answer
 * comes later, turns the run loop until it arrives. The checks go from display texts and album
 * lists through image sizes and orientation to saving and video export. As the manager is one
 * object for the whole process, settings made on it carry over to the next test unless they are
 * put back.
 */
#include "plugins/photo/picker/ZVTZImageManager.h"

#include <gtest/gtest.h>

#include <regex>

#include "host/MVRAppInfo.h"
#include "platform/foundation/NSThread.h"
#include "platform/media/MediaAsset.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"
#include "plugins/photo/picker/iOS14GalleryAdapter.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoLibraryFixture.h"

// An owner that hides the album named "Secret" and the asset named "veto.jpg".
class PickerOwner : public NSObject {
  OBJC_CLASS(PickerOwner, NSObject);
  bool isAlbumCanSelect_result(const std::string& title, const Ref<PHFetchResult>&) {
    return title != "Secret";
  }
  bool isAssetCanSelect(const Ref<PHAsset>& asset) {
    return asset == nullptr || asset->valueForKey("filename") != "veto.jpg";
  }
};
// A plain C++ member cannot be found by selector, so both methods are registered here, with the
// colons that belong to their names.
OBJC_IMPLEMENT(PickerOwner) {
  builder.method<&PickerOwner::isAlbumCanSelect_result>("isAlbumCanSelect:result:")
      .method<&PickerOwner::isAssetCanSelect>("isAssetCanSelect:");
}

namespace {

using namespace photos;
using Json = nlohmann::ordered_json;

class ZVTZImageManagerTest : public PhotoLibraryFixture {
 protected:
  void TearDown() override {
    // Undoes what the tests set on the shared manager, before the library under it is taken down.
    // A test that changes a setting not listed here must restore it itself, as the album test does
    // with the picker configuration.
    auto manager = ZVTZImageManager::manager();
    manager->pickerDelegate.reset();
    manager->shouldFixOrientation = false;
    manager->hideWhenCanNotSelect = false;
    manager->minPhotoWidthSelectable = 0;
    manager->sortAscendingByModificationDate = false;
    manager->option = nullptr;
    manager->appContext.reset();
    PhotoLibraryFixture::TearDown();
  }
  static std::vector<std::string> albumNames(const std::vector<Ref<ZVTZAlbumModel>>& albums) {
    std::vector<std::string> names;
    for (const auto& album : albums) names.push_back(album->name());
    return names;
  }
  static std::vector<Ref<ZVTZAlbumModel>> allAlbums(bool video, bool image) {
    std::vector<Ref<ZVTZAlbumModel>> found;
    // Despite the method's name, the video flag comes first and the image flag second. The list is
    // returned without running the loop, so the completion has to be called before this call
    // returns.
    ZVTZImageManager::manager()->getAllAlbums_allowPickingImage_needFetchAssets_completion(
        video, image, true, [&](std::vector<Ref<ZVTZAlbumModel>> albums) { found = albums; });
    return found;
  }
};

TEST_F(ZVTZImageManagerTest, DurationAndSizeTexts) {
  // Minutes are not padded and do not roll over into hours: 3725 s is 62 * 60 + 5, shown as 62:05.
  const std::pair<long, const char*> durations[] = {{0, "0:00"},  {9, "0:09"},  {10, "0:10"},
                                                    {59, "0:59"}, {60, "1:00"}, {3725, "62:05"}};
  for (const auto& [seconds, text] : durations) {
    EXPECT_EQ(ZVTZImageManager::getNewTimeFromDurationSecond(seconds), text);
  }
  // Megabytes start at a tenth of 1048576, which is 104857.6. So 104857 bytes are still shown as
  // 102K and one byte more as 0.1M.
  const std::pair<long long, const char*> sizes[] = {{0, "0B"},        {1023, "1023B"},
                                                     {1024, "1K"},     {104857, "102K"},
                                                     {104858, "0.1M"}, {5 * 1048576LL, "5.0M"}};
  for (const auto& [bytes, text] : sizes) {
    EXPECT_EQ(ZVTZImageManager::getBytesFromDataLength(bytes), text);
  }
}

TEST_F(ZVTZImageManagerTest, AlbumsListTheCameraRollFirstAndSkipWhatCannotBeShown) {
  add("a.jpg", photos::jpeg(10, 10));
  add("veto.jpg", photos::jpeg(10, 10));
  add("Zoo/z.jpg", photos::jpeg(10, 10));
  add("Secret/s.jpg", photos::jpeg(10, 10));
  add("Gone/g.jpg", photos::jpeg(10, 10));
  add("UPPER.GIF", fixtures::halvesFile(8, 8, ".gif"));
  add("lower.gif", fixtures::halvesFile(8, 8, ".gif"));
  fs::create_directories(photos() / "Empty");
  TestClip clip;
  clip.frames = 29;
  fs::create_directories(photos() / "Clips");
  ASSERT_EQ(clip.write(photos() / "Clips" / "v.mp4"), "");
  // a.jpg leaves the ordinary lists because it is hidden, and the Gone album is left with nothing
  // but a deleted asset.
  flags(
      R"({"assets": {"a.jpg": {"favorite": true, "hidden": true}, "Gone/g.jpg": {"deleted": true}}})");
  scan();
  auto owner = objc_new<PickerOwner>();
  auto manager = ZVTZImageManager::manager();
  manager->pickerDelegate = owner;

  auto albums = allAlbums(true, true);
  // Secret is refused by the owner, while Gone and Empty have nothing to show. The hidden
  // favourite brings no album of its own.
  EXPECT_EQ(albumNames(albums), (std::vector<std::string>{"Recents", "Videos", "Clips", "Zoo"}));
  ASSERT_FALSE(albums.empty());
  EXPECT_TRUE(albums[0]->isCameraRoll);
  // The six are veto.jpg, z.jpg, s.jpg, UPPER.GIF, lower.gif and v.mp4.
  EXPECT_EQ(albums[0]->count, 6);  // the vetoed asset is counted but gets no model
  std::vector<std::pair<std::string, unsigned long>> models;
  for (const auto& model : albums[0]->models) {
    models.emplace_back(model->asset->valueForKey("filename"), model->type);
  }
  // Sorted so that the comparison does not depend on library order; capitals come before small
  // letters.
  std::sort(models.begin(), models.end());
  // Type 3 is the video. Type 2 is given to the GIF with capitals in its name, while lower.gif
  // gets 0 like the JPEGs. s.jpg is present although its album is refused: that refusal does not
  // reach the camera roll.
  EXPECT_EQ(models,
            (std::vector<std::pair<std::string, unsigned long>>{
                {"UPPER.GIF", 2}, {"lower.gif", 0}, {"s.jpg", 0}, {"v.mp4", 3}, {"z.jpg", 0}}));
  for (const auto& model : albums[0]->models) {
    EXPECT_EQ(model->timeLength, model->type == 3 ? "0:01" : "0:00");
  }

  // Without videos the Videos and Clips albums have nothing left, so they drop out of the list.
  EXPECT_EQ(albumNames(allAlbums(false, true)), (std::vector<std::string>{"Recents", "Zoo"}));
  // Neither kind (the picker configures both alike): the fetch asks for videos, which the
  // filter then refuses.
  auto config = ZVTZImagePickerConfig::sharedInstance();
  // The shared configuration is switched off just for this one call and switched on again before
  // the checks, since the fixture does not restore it.
  config->allowPickingVideo = false;
  config->allowPickingImage = false;
  auto none = allAlbums(false, false);
  config->allowPickingVideo = true;
  config->allowPickingImage = true;
  EXPECT_FALSE(none.empty());
  for (const auto& album : none) EXPECT_TRUE(album->models.empty()) << album->name();

  Ref<ZVTZAlbumModel> roll;
  manager->getCameraRollAlbum_allowPickingImage_needFetchAssets_completion(
      true, true, false, [&](Ref<ZVTZAlbumModel> model) { roll = model; });
  ASSERT_NE(roll, nullptr);
  EXPECT_TRUE(roll->isCameraRoll);
  EXPECT_TRUE(roll->models.empty());
  // A selection is counted against the models the album holds. This album was fetched without
  // assets and has none, so the count stays 0; the one with models counts the same selection as 1.
  roll->setSelectedModels({albums[0]->models.front()});
  EXPECT_EQ(roll->selectedCount, 0u);
  albums[0]->setSelectedModels({albums[0]->models.front()});
  EXPECT_EQ(albums[0]->selectedCount, 1u);
}

TEST_F(ZVTZImageManagerTest, SelectabilityBySize) {
  add("small.jpg", photos::jpeg(10, 40));
  add("big.jpg", photos::jpeg(50, 50));
  scan();
  auto manager = ZVTZImageManager::manager();
  // small.jpg is 10 wide and 40 high, so its width alone rules it out. With hiding on it is left
  // out of the result.
  manager->minPhotoWidthSelectable = 20;
  manager->hideWhenCanNotSelect = true;
  std::vector<Ref<ZVTZAssetModel>> models;
  manager->getAssetsFromFetchResult_allowPickingVideo_allowPickingImage_completion(
      PHAsset::fetchAssetsWithOptions(nullptr), true, true,
      [&](std::vector<Ref<ZVTZAssetModel>> built) { models = built; });
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0]->asset->valueForKey("filename"), "big.jpg");
  bool called = false;
  // An object that is not a fetch result gets no answer at all, not even an empty list.
  manager->getAssetsFromFetchResult_allowPickingVideo_allowPickingImage_completion(
      objc_new<NSObject>(), true, true, [&](auto) { called = true; });
  EXPECT_FALSE(called);
}

TEST_F(ZVTZImageManagerTest, ScreenMeasuresFollowTheSettersInTheirOrder) {
  auto manager = ZVTZImageManager::manager();
  const double screen = UIScreen::mainScreen()->bounds().size.width;
  manager->setColumnNumber(4);
  // Must follow the column number, because setting the columns puts the screen width back to the
  // real one. A photo width of 828 gives a screen width of half that, 414.
  manager->setPhotoWidth(828);
  EXPECT_EQ(manager->screenWidth(), 414);
  // The grid side still comes from the real screen, not from 414. On a screen 412 wide, (412 - 12)
  // / 4 - 4 = 96, doubled to 192.
  const double side = 2 * ((screen - 12) / 4 - 4);
  EXPECT_DOUBLE_EQ(manager->assetGridThumbnailSize().width, side);
  add("big.jpg", photos::jpeg(1000, 1000));
  scan();
  manager->photoPreviewMaxWidth = 600;
  long delivered = 0;
  // The 400 asked for is below both the 414 set above and the preview maximum of 600. The picture
  // then arrives as wide as a grid thumbnail, not 400 wide.
  manager->getPhotoWithAsset_photoWidth_completion(
      only(PHAsset::fetchAssetsWithOptions(nullptr), "big.jpg"), 400,
      [&](Ref<UIImage> image, Json, bool degraded) {
        // A degraded picture may come before the final one, so just the final width is recorded.
        if (!degraded && image != nullptr) delivered = image->pixelWidth();
      });
  loop().runUntilIdle();
  EXPECT_EQ(delivered, std::lround(side));
  // Setting the columns again, even to the same number, drops the 414 and returns to the real
  // screen width.
  manager->setColumnNumber(4);
  EXPECT_EQ(manager->screenWidth(), screen);
}

// Four quadrants (red, green / blue, yellow), with the EXIF orientation tag given.
ImageBytes quadrants(int tag) {
  constexpr int kWidth = 40;
  constexpr int kHeight = 20;
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  const fixtures::Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The row half adds 2 and the column half adds 1: the pixel at x 30, y 15 has index 3,
      // yellow.
      const auto& c = colours[(y >= kHeight / 2 ? 2 : 0) + (x >= kWidth / 2 ? 1 : 0)];
      for (int band = 0; band < 3; ++band) rgb[(y * kWidth + x) * 3 + band] = c[band];
    }
  }
  auto image = ImageCodec::adopt(vips_image_new_from_memory_copy(rgb.data(), rgb.size(), kWidth,
                                                                 kHeight, 3, VIPS_FORMAT_UCHAR));
  ImageBytes plain = fixtures::encoded(image, ".jpg");
  photos::Exif exif;
  exif.orientation = tag;
  const ImageBytes block = photos::exifBlock(exif);
  // A JPEG opens with a two-byte start marker, and the EXIF segment is placed straight after it,
  // ahead of everything else in the file.
  ImageBytes out(plain.begin(), plain.begin() + 2);
  // The segment length counts its own two bytes but not the marker before it, and is written high
  // byte first.
  const std::size_t length = block.size() + 2;
  out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                         static_cast<std::uint8_t>(length & 0xFF)});
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), plain.begin() + 2, plain.end());
  return out;
}

TEST_F(ZVTZImageManagerTest, FixOrientationTurnsEveryOrientationUpright) {
  auto manager = ZVTZImageManager::manager();
  const fixtures::Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0};
  struct Case {
    int tag;
    fixtures::Rgb topLeft;
    fixtures::Rgb bottomRight;
  };
  // The corners expected once the tag has been applied to red, green over blue, yellow. Tag 6
  // means a quarter turn clockwise: the lower left blue moves to the upper left and the upper
  // right green to the lower right.
  const Case cases[] = {{1, red, yellow}, {2, green, blue}, {3, yellow, red}, {4, blue, green},
                        {5, red, yellow}, {6, blue, green}, {7, yellow, red}, {8, green, blue}};
  manager->shouldFixOrientation = true;
  for (const Case& c : cases) {
    auto image = UIImage::imageWithData(quadrants(c.tag));
    ASSERT_NE(image, nullptr);
    auto fixed = manager->fixOrientation(image);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->imageOrientation(), UIImageOrientationUp) << c.tag;
    // Tags 5 to 8 swap the sides, so 40x20 becomes 20x40.
    const bool turned = c.tag >= 5;
    EXPECT_EQ(fixed->pixelWidth(), turned ? 20 : 40) << c.tag;
    auto pixels = fixed->pixels();
    // Sampled two pixels in from the corners and compared loosely, as JPEG does not keep colours
    // exactly.
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(pixels, 2, 2), c.topLeft)) << c.tag;
    EXPECT_TRUE(
        fixtures::near(fixtures::pixelAt(pixels, fixed->pixelWidth() - 3, fixed->pixelHeight() - 3),
                       c.bottomRight))
        << c.tag;
  }
  manager->shouldFixOrientation = false;
  auto turned = UIImage::imageWithData(quadrants(6));
  // With the setting off, the very same object comes back, still carrying its orientation.
  EXPECT_EQ(manager->fixOrientation(turned), turned);
}

TEST_F(ZVTZImageManagerTest, SelectionSizeAndOriginalBytes) {
  const ImageBytes first = photos::jpeg(30, 30);
  const ImageBytes second = photos::jpeg(60, 60);
  add("one.jpg", first);
  add("two.jpg", second);
  scan();
  auto all = PHAsset::fetchAssetsWithOptions(nullptr);
  auto manager = ZVTZImageManager::manager();
  std::vector<Ref<ZVTZAssetModel>> models;
  for (const char* name : {"one.jpg", "two.jpg"}) {
    models.push_back(ZVTZAssetModel::modelWithAsset_type(only(all, name), 0));
  }
  std::vector<std::string> texts;
  manager->getPhotosBytesWithArray_completion(models,
                                              [&](std::string text) { texts.push_back(text); });
  manager->getPhotosBytesWithArray_completion({}, [&](std::string text) { texts.push_back(text); });
  loop().runUntilIdle();
  // The empty selection is asked about second but answers first, as the other answer has to wait
  // for the sizes of its photos. That answer is one text for the sum of both files.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "0B", ZVTZImageManager::getBytesFromDataLength(
                                 static_cast<long long>(first.size() + second.size()))}));
  ImageBytes original;
  manager->getOriginalPhotoDataWithAsset_completion(only(all, "two.jpg"),
                                                    [&](ImageBytes data, Json, bool degraded) {
                                                      EXPECT_FALSE(degraded);
                                                      original = data;
                                                    });
  loop().runUntilIdle();
  // The original is delivered byte for byte as it was written to the library, not encoded again.
  EXPECT_EQ(original, second);
}

TEST_F(ZVTZImageManagerTest, TheAdapterHearsLibraryChangesFromSystemVersion14) {
  auto adapter = objc_new<iOS14GalleryAdapter>();
  std::atomic<int> heard{0};
  adapter->changeBlock = [&heard](Ref<NSObject>) { ++heard; };
  // Listening starts with this call, so the block is set before it.
  adapter->adapatar();
  EXPECT_EQ(adapter->status, PHAuthorizationStatusAuthorized);
  add("new.jpg", photos::jpeg(10, 10));
  scan();
  EXPECT_EQ(heard, 1);
  // Once the adapter is released, the next change must go unheard. The count is not read here; the
  // last check of the test covers this too.
  adapter.reset();
  add("newer.jpg", photos::jpeg(10, 10));
  scan();

  UIDeviceSettings::current().applyJSON({{"systemVersion", "13.0"}});
  auto old = objc_new<iOS14GalleryAdapter>();
  old->changeBlock = [&heard](Ref<NSObject>) { ++heard; };
  old->adapatar();
  add("newest.jpg", photos::jpeg(10, 10));
  scan();
  // Still the single change from the start: neither the released adapter nor the one on 13.0 has
  // added to it.
  EXPECT_EQ(heard, 1);
}

TEST_F(ZVTZImageManagerTest, SavingAddsAssetsAndAlwaysAnswers) {
  auto manager = ZVTZImageManager::manager();
  struct Answer {
    std::string identifier;
    Ref<NSError> error;
    bool onMain = false;
  };
  std::vector<Answer> answers;
  auto record = [&answers](std::string identifier, Ref<NSError> error) {
    answers.push_back({identifier, error, NSThread::isMainThread()});
  };
  // Three saves are started without waiting in between: an image, a video and a null image, which
  // has to answer with an error rather than stay silent. The checks below read the answers by
  // position and so rely on their coming in this order.
  manager->savePhotoWithImage_assetCompletion(UIImage::imageWithData(photos::jpeg(30, 20)), record);
  TestClip clip;
  clip.frames = 3;
  const fs::path source = root_ / "capture.mp4";
  ASSERT_EQ(clip.write(source), "");
  manager->saveVideoWithUrl_assetCompletion("file://" + source.string(), record);
  manager->savePhotoWithImage_assetCompletion(nullptr, record);
  ASSERT_TRUE(loop().runUntil([&] { return answers.size() == 3; }, 5));
  // Runs on after the third answer, so that a completion called twice would show up in the count.
  loop().runUntilIdle();
  ASSERT_EQ(answers.size(), 3u);
  for (const Answer& answer : answers) EXPECT_TRUE(answer.onMain);
  EXPECT_EQ(answers[0].error, nullptr);
  EXPECT_EQ(answers[1].error, nullptr);
  // Saving a video by its URL removes the source file.
  EXPECT_FALSE(fs::exists(source));
  ASSERT_NE(answers[2].error, nullptr);
  EXPECT_EQ(answers[2].identifier, "");
  auto saved = PHAsset::fetchAssetsWithLocalIdentifiers_options(
      {answers[0].identifier, answers[1].identifier}, nullptr);
  ASSERT_EQ(saved->count(), 2u);
  // The library names saved files by a running number, shared by photos and videos.
  EXPECT_EQ(std::dynamic_pointer_cast<PHAsset>(saved->objectAtIndex(0))->valueForKey("filename"),
            "IMG_0001.JPG");
  EXPECT_EQ(std::dynamic_pointer_cast<PHAsset>(saved->objectAtIndex(1))->valueForKey("filename"),
            "IMG_0002.MP4");

  // Denied just now, after the saves that had to succeed, so the same kind of save is refused for
  // want of permission.
  DevicePermissions::current().setStatus("photos", Status::denied);
  Ref<NSError> refused;
  bool answered = false;
  manager->savePhotoWithImage_completion(UIImage::imageWithData(photos::jpeg(8, 8)),
                                         [&](Ref<NSError> error) {
                                           refused = error;
                                           answered = true;
                                         });
  ASSERT_TRUE(loop().runUntil([&] { return answered; }, 5));
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->code(), 3311);
}

TEST_F(ZVTZImageManagerTest, AlbumsInsideFoldersAreNotListed) {
  add("Zoo/z.jpg", photos::jpeg(10, 10));
  add("Zoo/Pens/p.jpg", photos::jpeg(10, 10));
  add("Trips/Italy/rome.jpg", photos::jpeg(10, 10));
  scan();
  auto albums = allAlbums(true, true);
  // Zoo is listed for its own photo, without Pens. Trips holds nothing but another album, so
  // neither it nor Italy appears; their photos still count in Recents, which makes three.
  EXPECT_EQ(albumNames(albums), (std::vector<std::string>{"Recents", "Zoo"}));
  ASSERT_FALSE(albums.empty());
  EXPECT_EQ(albums[0]->count, 3);
}

TEST_F(ZVTZImageManagerTest, VideoOutputNamesKeepTheTextBeforeTheFirstDot) {
  // The cut is at the first dot, not the last, so a.b.c.mov leaves a. A slash is removed from the
  // stem, which keeps the name from pointing into another folder.
  const std::pair<const char*, const char*> named[] = {
      {"IMG_0042.MOV", "IMG_0042"},
      {"a.b.c.mov", "a"},
      {"clip.", "clip"},
      {"we/ird.mp4", "weird"},
  };
  for (const auto& [name, stem] : named) {
    EXPECT_EQ(ZVTZImageManager::videoOutputName(name, false), std::string(stem) + "_origin.mp4");
    EXPECT_EQ(ZVTZImageManager::videoOutputName(name, true),
              std::string(stem) + "_compressMedium.mp4");
  }
  // No dot, or nothing left of the name: the time in milliseconds and a number below 100.
  const std::regex invented(R"(\d{13}\d{1,2}_origin\.mp4)");
  // In the last three names nothing is left before the first dot once the slash is gone, so they
  // are treated like the empty name.
  for (const char* name : {"", "IMG_0042", ".mov", "/.mov", "..x.mov"}) {
    EXPECT_TRUE(std::regex_match(ZVTZImageManager::videoOutputName(name, false), invented))
        << name << " gave " << ZVTZImageManager::videoOutputName(name, false);
  }
}

class VideoExportTest : public ZVTZImageManagerTest {
 protected:
  struct Outcome {
    bool done = false;
    std::string output;
    std::string message;
    Ref<NSError> error;
  };
  void SetUp() override {
    ZVTZImageManagerTest::SetUp();
    // The app's folders lie under the test's root, so exports land in the sandbox.
    context_ = MVRAppContext::make(MVRAppInfo::make("app", "", root_.string()), Json::object(),
                                   Json::object());
    auto manager = ZVTZImageManager::manager();
    manager->appContext = context_;
    manager->option = objc_new<NXGalleryOption>();
    // The _doc prefix stands for the app's document folder; outFolder gives the same place as a
    // full path.
    manager->option->savePath = "_doc/out/";
  }
  Outcome exportVideo(const std::string& path, Ref<PHAsset> target = nullptr) {
    // Shared with both callbacks, so that one arriving after the 30 second limit still writes to
    // live memory.
    auto outcome = std::make_shared<Outcome>();
    if (target == nullptr) target = only(PHAsset::fetchAssetsWithOptions(nullptr), path);
    ZVTZImageManager::manager()->getVideoOutputPathWithAsset_success_failure(
        target,
        [outcome](std::string output) {
          outcome->output = output;
          outcome->done = true;
        },
        [outcome](std::string message, Ref<NSError> error) {
          outcome->message = message;
          outcome->error = error;
          outcome->done = true;
        });
    EXPECT_TRUE(loop().runUntil([outcome] { return outcome->done; }, 30)) << path;
    // Lets work queued behind the answer finish before the caller looks at the files on disk.
    loop().runUntilIdle();
    return *outcome;
  }
  std::string outFolder() const { return context_->appInfo()->documentPath() + "/out/"; }
  static std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeClip(const std::string& name, int fps) {
    TestClip clip;
    // Twelve frames last 0.4 s at 30 frames a second and 0.1 s at 120.
    clip.frames = 12;
    clip.fps = fps;
    fs::create_directories(photos());
    ASSERT_EQ(clip.write(photos() / name), "");
  }

  Ref<MVRAppContext> context_;
};

TEST_F(VideoExportTest, CopiesNeverOverwriteAnEarlierOutput) {
  writeClip("IMG_0042.MOV", 30);
  scan();
  // Read before the export, to show that the outputs are plain copies of the library file.
  const std::string library = bytes((photos() / "IMG_0042.MOV").string());
  Outcome first = exportVideo("IMG_0042.MOV");
  EXPECT_EQ(first.output, "file://" + outFolder() + "IMG_0042_origin.mp4");
  EXPECT_EQ(ZVTZImageManager::manager()->filename(), "IMG_0042.MOV");
  Outcome second = exportVideo("IMG_0042.MOV");
  ASSERT_TRUE(second.error == nullptr) << second.message;
  // The first file keeps its name, and the second gets an underscore and a number before the
  // extension.
  EXPECT_TRUE(std::regex_match(second.output, std::regex(".*/IMG_0042_origin_[0-9]+\\.mp4")))
      << second.output;
  for (const Outcome& outcome : {first, second}) {
    EXPECT_EQ(bytes(outcome.output.substr(7)), library);
  }
  // Only the two outputs: no partial copies left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(outFolder()), fs::directory_iterator()), 2);
}

TEST_F(VideoExportTest, HighFrameRateVideosAreRenderedThroughTmpFirst) {
  writeClip("IMG_0050.MOV", 120);
  scan();
  Outcome outcome = exportVideo("IMG_0050.MOV");
  ASSERT_TRUE(outcome.error == nullptr) << outcome.message;
  EXPECT_EQ(outcome.output, "file://" + outFolder() + "IMG_0050_origin.mp4");
  auto copied = MediaAsset::assetWithPath(outcome.output.substr(7));
  ASSERT_NE(copied, nullptr);
  // The 12 frames at 120 a second still last 0.1 s, so rendering has not stretched the clip; at 30
  // a second they would take 0.4 s.
  EXPECT_NEAR(copied->duration(), 0.1, 0.02);
  // Optimised for network use: the index comes before the media.
  const std::string written = bytes(outcome.output.substr(7));
  ASSERT_NE(written.find("moov"), std::string::npos);
  EXPECT_LT(written.find("moov"), written.find("mdat"));
  // The intermediate file must be gone once the result is in the output folder; a tmp folder that
  // does not exist passes as well.
  const fs::path tmp = root_ / "tmp";
  EXPECT_TRUE(!fs::exists(tmp) || fs::is_empty(tmp));
}

TEST_F(VideoExportTest, CompressedOutputsAreTheHostsPath) {
  writeClip("IMG_0042.MOV", 30);
  scan();
  ZVTZImageManager::manager()->option->videoCompress = true;
  Outcome outcome = exportVideo("IMG_0042.MOV");
  ASSERT_TRUE(outcome.error == nullptr) << outcome.message;
  EXPECT_EQ(outcome.output, outFolder() + "IMG_0042_compressMedium.mp4");
  EXPECT_NE(MediaAsset::assetWithPath(outcome.output), nullptr);
}

TEST_F(VideoExportTest, FailuresSayWhy) {
  writeClip("IMG_0042.MOV", 30);
  add("still.jpg", photos::jpeg(8, 8));
  scan();
  // A still photo goes through the same export call and must reach the failure callback, with the
  // reason in the error's user info.
  Outcome photo = exportVideo("still.jpg");
  EXPECT_EQ(photo.message, "Video export failed");
  ASSERT_NE(photo.error, nullptr);
  EXPECT_EQ(photo.error->domain(), "gallery");
  EXPECT_EQ(photo.error->code(), -100);
  EXPECT_EQ(photo.error->userInfo().at("reason"), "unknown format");

  auto manager = ZVTZImageManager::manager();
  // One target lies outside the app's folders and the other in its www folder. Both are refused
  // although the video itself can be exported.
  for (const char* refused : {"/etc/", "_www/out/"}) {
    manager->option->savePath = refused;
    Outcome outside = exportVideo("IMG_0042.MOV");
    EXPECT_EQ(outside.message, "Video export failed") << refused;
    EXPECT_NE(outside.error, nullptr) << refused;
    EXPECT_TRUE(outside.output.empty()) << refused;
  }
  // The refusal must come before any output folder is created.
  EXPECT_FALSE(fs::exists(context_->appInfo()->wwwPath() + "/out"));

  bool failed = false;
  // An object that is not an asset fails before the call returns: the flag is read without running
  // the loop.
  manager->zvExportAssetVideo_success_failure(
      objc_new<NSObject>(), [](std::string) { ADD_FAILURE(); },
      [&](std::string message, Ref<NSError>) { failed = message == "Video export failed"; });
  EXPECT_TRUE(failed);
}

TEST_F(ZVTZImageManagerTest, PreviewItemsReportDownloadProgressOnTheMainQueue) {
  TestClip clip;
  clip.frames = 3;
  fs::create_directories(photos());
  ASSERT_EQ(clip.write(photos() / "far.mp4"), "");
  // Marks the clip as kept in the cloud, so that asking for it has to go through a download with
  // progress.
  flags(R"({"assets": {"far.mp4": {"cloud": {"ms": 400}}}})");
  scan();
  std::vector<double> steps;
  std::atomic<bool> answered{false};
  Ref<AVPlayerItem> item;
  ZVTZImageManager::manager()->getVideoWithAsset_progressHandler_completion(
      only(PHAsset::fetchAssetsWithOptions(nullptr), "far.mp4"),
      [&](double progress, Ref<NSError>, bool*, Json) {
        EXPECT_TRUE(NSThread::isMainThread());
        steps.push_back(progress);
      },
      [&](Ref<AVPlayerItem> made, Json) {
        // The item is stored before the flag is raised, as the waiting loop goes on to read it
        // once the flag is set.
        item = made;
        answered = true;
      });
  ASSERT_TRUE(loop().runUntil([&] { return answered.load(); }, 5));
  loop().runUntilIdle();
  // Four equal steps, each reported once and in order, ending at 1.0.
  EXPECT_EQ(steps, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  ASSERT_NE(item, nullptr);
  // The player item points at the library's own file, not at a copy.
  EXPECT_EQ(item->location(), (photos() / "far.mp4").string());
}

}  // namespace
