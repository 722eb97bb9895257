// The camera as a page drives it: capture calls, the user on the capture page, the files
// written and the one answer of each call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/MVRAppWindow.h"
#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/media/AVAudioSession.h"
#include "platform/photos/CameraCapture.h"
#include "platform/photos/PHMediaProbe.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/photos/PhotoFixtures.h"
#include "tests/plugins/photo/PhotoDevice.h"

namespace {

using Json = nlohmann::ordered_json;
using Status = DevicePermissions::Status;
namespace fs = std::filesystem;

// Calls the camera's methods as a page does, under a callback id, plays the user on the capture
// page and reads the answers that TestApp keeps for each id and frame. The usual path is capture()
// or record(), then user() for the taps, then answerOf(), which runs the loop until an answer is
// there. Files named in an answer are read back from the app's document folder. The image manager
// is shared by the whole process, so the destructor empties it.
class NXCameraTest : public ::testing::Test {
 protected:
  NXCameraTest() : app_(Json{{"Camera", "NXCamera"}}), device_(app_.sandbox()) { app_.frame(); }
  ~NXCameraTest() override {
    // Pending work is finished first, since it may still use the manager's callbacks; only then
    // are they cleared, so that nothing of this test stays reachable from the shared manager.
    app_.runUntilIdle();
    auto manager = ZVTZImageManager::manager();
    manager->option = nullptr;
    manager->cropSuccessCallback = nullptr;
    manager->cropFailCallback = nullptr;
    manager->cropCancelCallback = nullptr;
    manager->originalEditImage = nullptr;
  }

  // The braces build a two-element array, the callback id and then the options. It can't turn into
  // an object, because the first element is a string and not a pair.
  void capture(const std::string& callbackId, Json options, const std::string& frame = "main") {
    app_.call("Camera.captureImage", Json{callbackId, std::move(options)}, frame);
  }
  void record(const std::string& callbackId, Json options) {
    app_.call("Camera.startVideoCapture", Json{callbackId, std::move(options)});
  }
  void user(const Json& line) {
    UIUserSimulator::perform(line);
    app_.runUntilIdle();
  }
  // Runs the loop until the call has answered (the editor works on other threads).
  Json answerOf(const std::string& callbackId, const std::string& frame = "main") {
    // Up to 400 turns of 0.05 seconds, so 20 seconds of app time. Without an answer by then the
    // result is a null Json, which the caller's comparison reports. Answers stay stored, so asking
    // twice for one id is fine.
    for (int i = 0; i < 400 && app_.results(callbackId, frame).empty(); ++i) app_.advance(0.05);
    Json results = app_.results(callbackId, frame);
    // A capture may answer once at most, so a second answer under the same id fails here whatever
    // the test was looking for.
    EXPECT_LE(results.size(), 1u) << results.dump();
    return results.empty() ? Json() : results[0];
  }
  static Json error(long code, const std::string& message) {
    return Json{{"status", 2},
                {"message", {{"code", code}, {"message", message}}},
                {"keepCallback", false}};
  }
  // For successful answers only, where the message is a path: "_doc/shot.jpg" loses its
  // five-character prefix and is joined to the document folder. In an error the message is an
  // object, and reading it as a string throws.
  fs::path system(const Json& answer) const {
    const std::string page = answer.value("message", "");
    EXPECT_EQ(page.rfind("_doc/", 0), 0u) << answer.dump();
    return fs::path(app_.context()->appInfo()->documentPath()) / page.substr(5);
  }
  // Searches the dumped view tree for a complete text value, quotes included, so "Record" does not
  // match a longer label that contains it. A text with characters that JSON escapes would not be
  // found.
  static bool shows(const std::string& text) {
    const Json tree = UIUserSimulator::tree(false);
    return tree.dump().find("\"text\":\"" + text + "\"") != std::string::npos;
  }
  // A file that is absent or shorter than four bytes leaves zero bytes in the result, so the
  // comparison fails instead of reading garbage.
  static std::string magic(const fs::path& path) {
    std::string head(4, '\0');
    std::ifstream(path, std::ios::binary).read(head.data(), 4);
    return head;
  }
  long recoveries() const { return app_.context()->appWindow()->recoveryCrashWebviewCount(); }

  TestApp app_;
  PhotoDevice device_;
};

TEST_F(NXCameraTest, PermissionsAndPromptsDecideBeforeAnythingShows) {
  struct Case {
    Status camera;
    // Counts only while the status is notDetermined: the third row answers no and is refused, the
    // fourth answers yes and gets the page.
    bool cameraPrompt;
    Status microphone;
    bool video;
    const char* refusal;  // null: the capture page opens
  };
  // The microphone is denied only in a video row, and there the camera is already granted, so the
  // refusal can come from the microphone alone. Its prompt answer is not set here; the last row
  // relies on the device's default.
  const Case cases[] = {
      {Status::denied, true, Status::authorized, false, "No filming permission"},
      {Status::restricted, true, Status::authorized, true, "No filming permission"},
      {Status::notDetermined, false, Status::authorized, false, "No filming permission"},
      {Status::notDetermined, true, Status::authorized, false, nullptr},
      {Status::authorized, true, Status::denied, true, "No microphone permissions"},
      {Status::authorized, true, Status::notDetermined, true, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    DevicePermissions::current().setStatus("camera", c.camera);
    DevicePermissions::current().setPromptAnswer("camera", c.cameraPrompt);
    DevicePermissions::current().setStatus("microphone", c.microphone);
    const std::string id = "c" + std::to_string(++n);
    if (c.video) {
      record(id, Json::object());
    } else {
      capture(id, Json::object());
    }
    SCOPED_TRACE(id);
    if (c.refusal != nullptr) {
      EXPECT_EQ(answerOf(id), error(2, c.refusal));
      // The capture page has a Cancel button for photos and for videos, so its absence means that
      // no page opened.
      EXPECT_FALSE(shows("Cancel"));
      continue;
    }
    // An open page has not answered yet. Cancelling it gives the one answer and also frees the
    // camera for the next row.
    EXPECT_TRUE(app_.results(id).empty());
    EXPECT_TRUE(shows(c.video ? "Record" : "Take Photo"));
    user({{"tap", "Cancel"}});
    EXPECT_EQ(answerOf(id), error(2, "cancel"));
    EXPECT_FALSE(shows("Cancel"));
  }
  // Without arguments there is not even a callback id to answer under, so the only thing to check
  // is that no page appears.
  app_.call("Camera.captureImage", Json::array());  // no arguments: nothing at all
  EXPECT_FALSE(shows("Take Photo"));
}

TEST_F(NXCameraTest, PhotoFollowsTheResolutionSizeAndFormatOptions) {
  struct Case {
    Json options;
    long width, height;
    const char* magic;
  };
  // The pictures keep the 4:3 shape. "960*540" gives 960 by 720, as the width is kept and 960 * 3
  // / 4 = 720. With "compressed" the shorter side is capped at 1080, so 4032 by 3024 becomes 4032
  // * 1080 / 3024 = 1440 by 1080.
  const Case cases[] = {
      {{{"filename", "_doc/shot.jpg"}}, 1280, 960, "\xFF\xD8\xFF"},
      {{{"resolution", "640*480"}}, 640, 480, "\xFF\xD8\xFF"},
      {{{"resolution", "high"}}, 4032, 3024, "\xFF\xD8\xFF"},
      {{{"resolution", "high"}, {"sizeType", {"compressed"}}}, 1440, 1080, "\xFF\xD8\xFF"},
      {{{"resolution", "960*540"}, {"format", "png"}, {"filename", "_doc/pictures/"}},
       960,
       720,
       "\x89PNG"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "p" + std::to_string(++n);
    SCOPED_TRACE(c.options.dump());
    capture(id, c.options);
    user({{"tap", "Take Photo"}});
    const Json answer = answerOf(id);
    ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
    const fs::path file = system(answer);
    // magic() reads four bytes but the JPEG mark has three, so the head is cut to the length
    // expected.
    EXPECT_EQ(magic(file).substr(0, std::strlen(c.magic)), c.magic);
    EXPECT_EQ(file.extension(), std::string(c.magic) == "\x89PNG" ? ".png" : ".jpg");
    auto written = UIImage::imageWithContentsOfFile(file.string());
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->pixelWidth(), c.width);
    EXPECT_EQ(written->pixelHeight(), c.height);
  }
  // A full file name is used as given, while the folder form in the last row leaves the name to
  // the plugin.
  EXPECT_EQ(system(app_.results("p1")[0]).filename(), "shot.jpg");
  // One for each of the five captures above, so a row added to the table changes this number.
  EXPECT_EQ(recoveries(), 5);
}

TEST_F(NXCameraTest, HighResolutionWritesTheDevicePictureUpright) {
  // This file is what the simulated camera delivers. Orientation 6 means that the stored 60 by 40
  // pixels are to be shown turned by a quarter.
  photos::write(app_.sandbox() / "device" / "Camera" / "IMG_0001.JPG",
                photos::jpeg(60, 40, {.orientation = 6}));
  capture("c1", {{"resolution", "high"}, {"filename", "_doc/up.jpg"}});
  user({{"tap", "Take Photo"}});
  ASSERT_EQ(answerOf("c1").value("message", ""), "_doc/up.jpg");
  auto written = UIImage::imageWithContentsOfFile(system(answerOf("c1")).string());
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->imageOrientation(), UIImageOrientationUp);
  // The turn is applied to the pixels, so the sides are swapped and the orientation tag is back to
  // up.
  EXPECT_EQ(written->pixelWidth(), 40);
  EXPECT_EQ(written->pixelHeight(), 60);
}

TEST_F(NXCameraTest, OneCaptureAtATimeAcrossFrames) {
  capture("first", Json::object());
  capture("again", Json::object());
  // The camera is held across frames: a call from another frame is refused just like a second call
  // from the same one, and the first capture stays open without an answer.
  capture("other", Json::object(), "second");
  EXPECT_EQ(answerOf("again"), error(2, "device busy"));
  EXPECT_EQ(answerOf("other", "second"), error(2, "device busy"));
  EXPECT_TRUE(app_.results("first").empty());
  user({{"tap", "Cancel"}});
  EXPECT_EQ(answerOf("first"), error(2, "cancel"));
  // The cancel above released the camera, so the frame that was refused before can now take a
  // photo.
  capture("other2", Json::object(), "second");
  user({{"tap", "Take Photo"}});
  EXPECT_EQ(answerOf("other2", "second").value("status", 0), 1);
}

TEST_F(NXCameraTest, MissingCamerasAndUnwritableOutputs) {
  UIDeviceSettings::current().applyJSON({{"sensors", {{"frontCamera", false}}}});
  capture("front", {{"index", 2}});
  EXPECT_EQ(answerOf("front"), error(2, "device invalid"));
  UIDeviceSettings::current().applyJSON({{"sensors", {{"rearCamera", false}}}});
  // With no index given the rear camera is wanted, and that one has just been switched off.
  record("rear", Json::object());
  EXPECT_EQ(answerOf("rear"), error(2, "device invalid"));
  // The captures below need working cameras again.
  UIDeviceSettings::resetForTesting();

  // The package is read-only: the photo is taken, nothing is written, -5 answers.
  capture("package", {{"filename", "_www/shot.jpg"}});
  user({{"tap", "Take Photo"}});
  // The folder is found unwritable only after the photo is taken, so the tap above is needed to
  // get this answer.
  EXPECT_EQ(answerOf("package"), error(-5, "Media cannot be opened or converted"));
  EXPECT_FALSE(fs::exists(fs::path(app_.context()->appInfo()->wwwPath()) / "shot.jpg"));
  // A crop larger than the crop limit answers at once, showing nothing.
  capture("huge", {{"crop", {{"width", 9000}, {"height", 10}}}});
  EXPECT_EQ(answerOf("huge"), error(-5, "Media cannot be opened or converted"));
  EXPECT_FALSE(shows("Take Photo"));
  // The names the cancelled and failed captures reserved are gone.
  capture("cancelled", {{"filename", "_doc/out/"}});
  user({{"tap", "Cancel"}});
  // The folder itself stays. If it did not exist, is_empty would throw instead of returning true.
  EXPECT_TRUE(fs::is_empty(fs::path(app_.context()->appInfo()->documentPath()) / "out"));
}

TEST_F(NXCameraTest, RecordingIsCopiedOrCompressedAndThenRemoved) {
  for (bool compress : {false, true}) {
    const std::string id = compress ? "compressed" : "copied";
    SCOPED_TRACE(id);
    record(id, {{"videoCompress", compress}, {"resolution", "low"}});
    user({{"tap", "Record"}});
    // The clock sets the length of the recording, so these 1.5 seconds are what the probe must
    // find in the file below.
    app_.advance(1.5);
    app_.call("Camera.stopVideoCapture", Json{"ignored"});
    // The video is answered under the id that started the recording, not under the argument of the
    // stop call.
    const Json answer = answerOf(id);
    ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
    const fs::path file = system(answer);
    EXPECT_EQ(file.extension(), ".mp4");
    EXPECT_EQ(file.filename().string().rfind("video_", 0), 0u);
    // From here to the end of the loop body this variable hides the fixture's record() method.
    PHAssetRecord record;
    record.path = record.filename = file.filename().string();
    ASSERT_TRUE(PHMediaProbe::probe(file.string(), 0, record));
    EXPECT_NEAR(record.duration, 1.5, 0.2);
    // The raw recording must be gone from the capture folder in both modes, after a plain copy as
    // well as after compression.
    EXPECT_TRUE(fs::is_empty(CameraCapture::captureFolder()));
  }
}

TEST_F(NXCameraTest, FrameClosingTakesTheCapturePageDownWithoutAnswer) {
  record("r1", Json::object());
  user({{"tap", "Record"}});
  // Closed while the recording runs. The two seconds that follow give a late stop or answer time
  // to show up before the page is checked.
  app_.closeFrame("main");
  app_.advance(2);
  EXPECT_FALSE(shows("Stop"));
  app_.frame("main");
  // If the closed frame still held the camera, this call would be answered "device busy" and no
  // page would open.
  capture("again", Json::object());  // the session was released
  EXPECT_TRUE(shows("Take Photo"));
}

TEST_F(NXCameraTest, CropCancelReopensTheCameraInTheSameContainer) {
  capture("crop", {{"crop", {{"width", 200}, {"height", 100}}},
                   {"filename", "_doc/crop.png"},
                   {"format", "png"}});
  user({{"tap", "Take Photo"}});
  app_.advance(1);
  ASSERT_FALSE(shows("Take Photo"));  // the editor covers the capture page
  // Kept to compare by identity later: cancelling the crop must return to the camera inside this
  // same controller, not present a new one.
  Ref<UIViewController> container = device_.window->rootViewController()->presentedViewController();
  ASSERT_NE(container, nullptr);
  // The toolbar is tapped by position, so this point and the one for confirm hold only for the
  // default screen size.
  user({{"tap", Json::array({32, 788})}});  // the crop toolbar's cancel
  app_.advance(2);
  EXPECT_TRUE(shows("Take Photo"));
  EXPECT_EQ(device_.window->rootViewController()->presentedViewController(), container);
  // Leaving the editor is a step back and no ending: the call still waits, and the second photo
  // answers it.
  EXPECT_TRUE(app_.results("crop").empty());

  user({{"tap", "Take Photo"}});
  app_.advance(1);
  user({{"tap", Json::array({358, 788})}});  // the crop toolbar's confirm
  const Json answer = answerOf("crop");
  ASSERT_EQ(answer.value("message", ""), "_doc/crop.png") << answer.dump();
  auto written = UIImage::imageWithContentsOfFile(system(answer).string());
  ASSERT_NE(written, nullptr);
  // The written picture has exactly the size asked for in the crop option, whatever the camera
  // delivered.
  EXPECT_EQ(written->pixelWidth(), 200);
  EXPECT_EQ(written->pixelHeight(), 100);
  EXPECT_EQ(device_.window->rootViewController()->presentedViewController(), nullptr);
}

TEST_F(NXCameraTest, TabletShowsThePageInAPopoverThatATapOutsideCancels) {
  UIDeviceSettings::current().applyJSON({{"idiom", "pad"}});
  capture("pad", {{"popover", {{"left", 10}, {"top", 20}, {"width", 30}, {"height", 40}}}});
  EXPECT_TRUE(shows("Take Photo"));
  // On a tablet the page is not presented on the root controller as it is on a phone, so a check
  // of the presented controller says nothing about whether it is open.
  EXPECT_EQ(device_.window->rootViewController()->presentedViewController(), nullptr);
  const CGRect screen = UIScreen::mainScreen()->bounds();
  // Two points in from the bottom right corner, well away from the popover near the top left.
  user({{"tap", Json::array({screen.size.width - 2, screen.size.height - 2})}});
  EXPECT_EQ(answerOf("pad"), error(2, "cancel"));
  EXPECT_FALSE(shows("Take Photo"));
  // Without a popover rectangle the page still opens and takes the photo.
  capture("pad2", Json::object());
  user({{"tap", "Take Photo"}});
  EXPECT_EQ(answerOf("pad2").value("status", 0), 1) << answerOf("pad2").dump();
}

}  // namespace
