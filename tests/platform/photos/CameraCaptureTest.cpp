/*
 * Drives the image picker as a user would and checks what it reports to its delegate. A test
 * presents the picker in a window, taps buttons by their text, runs the event loop until nothing
 * is pending and then reads the delegate's log. Device settings are process-wide, so they are
 * reset before and after each test. The camera's pictures and videos come from a device folder
 * under the fixture's root.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/PercentEncoding.h"
#include "platform/photos/CameraCapture.h"
#include "platform/photos/PHMediaProbe.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UIImagePickerMediaInfo.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoLibraryFixture.h"

namespace {

using Json = nlohmann::ordered_json;

// What the picker told its delegate, in order.
class CaptureDelegate : public NSObject {
  OBJC_CLASS(CaptureDelegate, NSObject);
  // info may be null; the log then holds "no info", so the call is still counted. The object is
  // kept beside its JSON because the tests take the picture itself from it.
  void picked(Ref<NSObject>, Ref<UIImagePickerMediaInfo> info) {
    infos.push_back(info);
    log.push_back(info ? info->json() : Json("no info"));
  }
  void cancelled(Ref<NSObject>) { log.push_back("cancel"); }
  std::vector<Json> log;
  std::vector<Ref<UIImagePickerMediaInfo>> infos;
};

}  // namespace

// The delegate is called by selector, so these names must match the picker's messages exactly.
OBJC_IMPLEMENT(CaptureDelegate) {
  builder.method<&CaptureDelegate::picked>("imagePickerController:didFinishPickingMediaWithInfo:")
      .method<&CaptureDelegate::cancelled>("imagePickerControllerDidCancel:");
}

namespace photos {
namespace {

class CameraCaptureTest : public PhotoLibraryFixture {
 protected:
  // The picker needs a controller to be presented from, hence a visible window with a root
  // controller of its own for each test.
  void SetUp() override {
    PhotoLibraryFixture::SetUp();
    UIDeviceSettings::resetForTesting();
    window = objc_new<UIWindow>();
    window->setFrame(CGRectMake(0, 0, 390, 844));
    window->setRootViewController(objc_new<UIViewController>());
    window->makeKeyAndVisible();
    delegate = objc_new<CaptureDelegate>();
  }
  // Undoes SetUp in reverse: the window goes before the settings and the library it may be
  // showing.
  void TearDown() override {
    window = nullptr;
    UIDeviceSettings::resetForTesting();
    PhotoLibraryFixture::TearDown();
  }

  // Source 0 is the library and 1 the camera. Low quality keeps recordings small and fixes the 192
  // by 144 size one test expects. The loop runs before returning, so the buttons are there to tap.
  Ref<UIImagePickerController> present(long source, std::vector<std::string> types) {
    auto picker = objc_new<UIImagePickerController>();
    picker->setSourceType(source);
    picker->setMediaTypes(std::move(types));
    picker->setVideoQuality(UIImagePickerControllerQualityTypeLow);
    picker->setDelegate(delegate);
    window->rootViewController()->presentViewController_animated_completion(picker, false, nullptr);
    loop().runUntilIdle();
    return picker;
  }
  // Running the loop afterwards delivers the delegate calls caused by the tap before the test
  // looks at the log.
  void tap(const std::string& text) {
    UIUserSimulator::perform({{"tap", text}});
    loop().runUntilIdle();
  }
  // Searches for the whole quoted JSON string, so "Record" doesn't match a longer label that
  // begins with it, and special characters are escaped as they are in the tree.
  static bool shows(const std::string& text) {
    const std::string tree = UIUserSimulator::tree(false).dump();
    return tree.find("\"text\":" + Json(text).dump()) != std::string::npos;
  }
  static std::string pathOf(const Json& info) {
    return PercentEncoding::decode(
               info[UIImagePickerControllerMediaURL].get<std::string>().substr(7))
        .value_or("");
  }
  // Only the file name is filled in here; duration and size come from probing the file. A failed
  // probe is reported, but the record is still returned.
  static PHAssetRecord probe(const std::string& path) {
    PHAssetRecord record;
    record.path = record.filename = fs::path(path).filename().string();
    EXPECT_TRUE(PHMediaProbe::probe(path, 0, record)) << path;
    return record;
  }

  Ref<UIWindow> window;
  Ref<CaptureDelegate> delegate;
};

// The camera source is available while at least one of the two cameras is. With neither, it offers
// no media types.
TEST_F(CameraCaptureTest, CamerasFollowTheDeviceSensors) {
  struct Case {
    Json sensors;
    bool rear, front, source;
  };
  const Case cases[] = {
      {Json::object(), true, true, true},
      {{{"rearCamera", false}}, false, true, true},
      {{{"frontCamera", false}}, true, false, true},
      {{{"rearCamera", false}, {"frontCamera", false}}, false, false, false},
      {{{"rearCamera", "no"}}, true, true, true},  // wrong type: the default
  };
  for (const Case& c : cases) {
    // Each row starts from the defaults, otherwise a sensor turned off in one row would stay off
    // in the next.
    UIDeviceSettings::resetForTesting();
    UIDeviceSettings::current().applyJSON({{"sensors", c.sensors}});
    SCOPED_TRACE(c.sensors.dump());
    EXPECT_EQ(UIImagePickerController::isCameraDeviceAvailable(0), c.rear);
    EXPECT_EQ(UIImagePickerController::isCameraDeviceAvailable(1), c.front);
    EXPECT_EQ(UIImagePickerController::isSourceTypeAvailable(1), c.source);
    EXPECT_EQ(UIImagePickerController::availableMediaTypesForSourceType(1).size(),
              c.source ? 2u : 0u);
    EXPECT_EQ(UIImagePickerController::availableCaptureModesForCameraDevice(0).size(),
              c.rear ? 2u : 0u);
    auto picker = objc_new<UIImagePickerController>();
    picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
    // A source that isn't available is refused, and the picker stays on the library, 0.
    EXPECT_EQ(picker->sourceType(), c.source ? 1 : 0);
  }
  EXPECT_TRUE(UIImagePickerController::isSourceTypeAvailable(0));
  EXPECT_FALSE(UIImagePickerController::isCameraDeviceAvailable(2));
}

TEST_F(CameraCaptureTest, ButtonsFollowTheMediaTypesAndCancelEnds) {
  auto photos = present(1, {kUTTypeImage});
  EXPECT_TRUE(shows("Take Photo"));
  EXPECT_FALSE(shows("Record"));
  tap("Cancel");
  // The second tap must not add a second entry to the log.
  tap("Cancel");  // told once
  EXPECT_EQ(delegate->log, std::vector<Json>{"cancel"});
  photos->dismissViewControllerAnimated_completion(false, nullptr);  // the delegate's part
  loop().runUntilIdle();

  auto movies = present(1, {kUTTypeMovie});
  EXPECT_FALSE(shows("Take Photo"));
  EXPECT_TRUE(shows("Record"));
  // With movies as the only type, taking a picture is refused from code as well, not just hidden
  // on the screen.
  EXPECT_FALSE(movies->takePicture());
  tap("Record");
  EXPECT_TRUE(shows("Stop"));
  EXPECT_FALSE(shows("Record"));
}

// This test puts nothing in the device folder, so the picker falls back to its built-in test
// picture. The report names just the media type; the picture is read from the info object.
TEST_F(CameraCaptureTest, PhotoIsTheTestPictureWithoutDevicePictures) {
  present(1, {kUTTypeImage, kUTTypeMovie});
  tap("Take Photo");
  ASSERT_EQ(delegate->infos.size(), 1u);
  EXPECT_EQ(delegate->log[0], (Json{{UIImagePickerControllerMediaType, kUTTypeImage}}));
  Ref<UIImage> image = delegate->infos[0]->originalImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixelWidth(), CameraCapture::kTestPictureWidth);
  EXPECT_EQ(image->pixelHeight(), CameraCapture::kTestPictureHeight);
}

// The first picture goes by name, not by time written: a.jpg wins although b.jpg was written
// earlier, and 0.txt, first by name, is passed over. Orientation 6 means a quarter turn, so the
// stored 60 by 30 is shown as 30 by 60.
TEST_F(CameraCaptureTest, PhotoIsTheFirstDevicePictureWithItsOrientation) {
  const fs::path camera = root_ / "device" / "Camera";
  write(camera / "b.jpg", jpeg(40, 20));
  write(camera / "a.jpg", jpeg(60, 30, {.orientation = 6}));
  std::ofstream(camera / "0.txt") << "not a picture";
  present(1, {kUTTypeImage});
  tap("Take Photo");
  ASSERT_EQ(delegate->infos.size(), 1u);
  Ref<UIImage> image = delegate->infos[0]->originalImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageOrientation(), UIImageOrientationRight);
  EXPECT_EQ(image->pixelWidth(), 30);  // displayed upright
  EXPECT_EQ(image->pixelHeight(), 60);
}

TEST_F(CameraCaptureTest, RecordingLastsTheClockTimeWithAPosterBeside) {
  auto picker = present(1, {kUTTypeMovie});
  tap("Record");
  // Advances the loop by 2 seconds while recording; the finished movie must last about as long,
  // within 0.2.
  loop().runFor(2);
  tap("Stop");
  ASSERT_EQ(delegate->log.size(), 1u);
  EXPECT_EQ(delegate->log[0][UIImagePickerControllerMediaType], kUTTypeMovie);
  const std::string path = pathOf(delegate->log[0]);
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(CameraCapture::captureFolder()));
  const PHAssetRecord record = probe(path);
  EXPECT_NEAR(record.duration, 2, 0.2);
  EXPECT_EQ(record.pixelWidth, 192);
  EXPECT_EQ(record.pixelHeight, 144);
  // The poster has the movie's name with its extension replaced, in the same folder.
  EXPECT_TRUE(fs::exists(fs::path(path).replace_extension("largeThumbnail")));
  EXPECT_FALSE(picker->isRecording());
}

// Capture is started directly, with no window. The refused -3 leaves the limit of 1 in force, so
// running the loop for 3 seconds passes it and yields a movie of about 1 second.
TEST_F(CameraCaptureTest, RecordingStopsByItselfAtTheMaximum) {
  auto picker = objc_new<UIImagePickerController>();
  picker->setSourceType(1);
  picker->setMediaTypes({kUTTypeMovie});
  picker->setVideoQuality(UIImagePickerControllerQualityTypeLow);
  picker->setVideoMaximumDuration(1);
  picker->setVideoMaximumDuration(-3);  // refused
  picker->setDelegate(delegate);
  EXPECT_TRUE(picker->startVideoCapture());
  // A recording is already running, so a second start is refused.
  EXPECT_FALSE(picker->startVideoCapture());
  loop().runFor(3);
  loop().runUntilIdle();
  ASSERT_EQ(delegate->log.size(), 1u);
  EXPECT_NEAR(probe(pathOf(delegate->log[0])).duration, 1, 0.2);
  // The recording has already ended by itself, so this stop must not produce a second report.
  picker->stopVideoCapture();  // nothing to stop
  loop().runUntilIdle();
  EXPECT_EQ(delegate->log.size(), 1u);
}

// With a video in the device folder the result is a byte-for-byte copy of it, with its extension
// kept, even when start and stop follow each other at once. The poster is still made.
TEST_F(CameraCaptureTest, RecordingCopiesTheFirstDeviceVideo) {
  const fs::path camera = root_ / "device" / "Camera";
  fs::create_directories(camera);
  TestClip clip;
  clip.frames = 10;
  ASSERT_EQ(clip.write(camera / "clip.mp4"), "");
  auto picker = present(1, {kUTTypeMovie});
  EXPECT_TRUE(picker->startVideoCapture());
  picker->stopVideoCapture();
  loop().runUntilIdle();
  ASSERT_EQ(delegate->log.size(), 1u);
  const std::string path = pathOf(delegate->log[0]);
  EXPECT_EQ(fs::path(path).extension(), ".mp4");
  EXPECT_EQ(fixtures::readBytes(path), fixtures::readBytes((camera / "clip.mp4").string()));
  EXPECT_TRUE(fs::exists(fs::path(path).replace_extension("largeThumbnail")));
}

// Entries are shown by their path inside the library, subfolder included. The movie is left out
// because only images were asked for, and files in a folder whose name starts with a dot aren't
// listed.
TEST_F(CameraCaptureTest, LibrarySourceListsTheLibraryFilesOfTheTypesAsked) {
  add("b.jpg", jpeg(20, 10));
  add("Trip/a.png", fixtures::halvesFile(8, 8, ".png"));
  add(".hidden/c.jpg", jpeg(20, 10));
  std::ofstream(photos() / "notes.txt") << "x";
  {
    TestClip clip;
    clip.frames = 3;
    ASSERT_EQ(clip.write(photos() / "v.mp4"), "");
  }
  present(0, {kUTTypeImage});
  EXPECT_TRUE(shows("Trip/a.png"));
  EXPECT_TRUE(shows("b.jpg"));
  EXPECT_FALSE(shows("v.mp4"));
  EXPECT_FALSE(shows(".hidden/c.jpg"));
  tap("Trip/a.png");
  ASSERT_EQ(delegate->infos.size(), 1u);
  // The reported file is the one in the library itself, not a copy in the capture folder.
  EXPECT_EQ(pathOf(delegate->log[0]), (photos() / "Trip" / "a.png").string());
  ASSERT_NE(delegate->infos[0]->originalImage(), nullptr);
  EXPECT_EQ(delegate->infos[0]->originalImage()->pixelWidth(), 8);
}

}  // namespace
}  // namespace photos
