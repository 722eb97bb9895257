// Saving into the photo library as a page does it: local files only inside the application's
// roots, remote pictures only over http(s) and within their bounds, one answer per call.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/UIImage.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoFixtures.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Json = nlohmann::ordered_json;
using Status = DevicePermissions::Status;
namespace fs = std::filesystem;

// Fixture that runs one sandboxed application per test. The device settings, permissions and photo
// library are reached through static calls, so they are reset both before and after each test;
// otherwise granted permissions or saved pictures could leak into the next one.
class NXGallerySaveTest : public ::testing::Test {
 protected:
  // The download limits are kept small so that the remote cases reach them quickly: a timeout of 1
  // and at most 4096 bytes. Permissions are granted only after the resets, so each test starts
  // with photos and camera authorized unless it sets something else.
  NXGallerySaveTest()
      : app_(Json{{"Gallery", "NXGallery"}, {"Camera", "NXCamera"}},
             Json{{"imageDownloadTimeout", 1}, {"imageDownloadMaxBytes", 4096}}),
        doc_(app_.context()->appInfo()->documentPath()) {
    NSSetHomeDirectory(app_.sandbox().string());
    UIApplication::resetForTesting();
    UIDeviceSettings::resetForTesting();
    DevicePermissions::resetForTesting();
    PHPhotoLibrary::resetForTesting();
    DevicePermissions::current().setStatus("photos", Status::authorized);
    DevicePermissions::current().setStatus("camera", Status::authorized);
    app_.frame();
  }
  // Pending work is drained first, while the library and permissions it may use still have the
  // state of this test; only then are they reset and the home directory cleared.
  ~NXGallerySaveTest() override {
    app_.runUntilIdle();
    PHPhotoLibrary::resetForTesting();
    DevicePermissions::resetForTesting();
    UIDeviceSettings::resetForTesting();
    UIApplication::resetForTesting();
    NSSetHomeDirectory("");
  }

  // Makes one call and waits for its answer. Each call gets a fresh id, so the results under it
  // belong to this call alone. The wait is at most 100 steps of 0.05, that is 5 in total, which
  // leaves room for the download timeout of 1. No answer, or more than one, fails the expectation;
  // without an answer a null value is returned so that the caller can go on.
  Json save(const Json& file) {
    const std::string id = "s" + std::to_string(++calls_);
    app_.call("Gallery.save", Json{file, id});
    for (int i = 0; i < 100 && app_.results(id).empty(); ++i) app_.advance(0.05);
    const Json results = app_.results(id);
    EXPECT_EQ(results.size(), 1u) << file.dump() << results.dump();
    return results.empty() ? Json() : results[0];
  }
  // The complete failure answer as the page receives it. Tests compare the whole object, so a
  // change in code, text or keepCallback shows up.
  static Json error(long code, const std::string& message) {
    return Json{{"status", 2},
                {"message", {{"code", code}, {"message", message}}},
                {"keepCallback", false}};
  }
  static Json saved(const std::string& url) {
    return Json{{"status", 1}, {"message", {{"path", url}}}, {"keepCallback", false}};
  }
  // Names of the files now in the simulated library. With the error code overload a directory that
  // does not exist yet reads as empty instead of throwing. The names are sorted because directory
  // iteration has no defined order.
  std::vector<std::string> library() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(app_.sandbox() / "device" / "Photos", ignored))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void put(const std::string& name, const ImageBytes& bytes) const {
    photos::write(fs::path(doc_) / name, bytes);
  }

  // Must stay declared before doc_, which is initialized from the context of app_.
  TestApp app_;
  std::string doc_;
  int calls_ = 0;
};

// One shared answer for every argument that does not lead to a usable file, whether it has the
// wrong type, lies outside the roots, is missing or has another scheme.
const Json kNoFile =
    Json{{"status", 2},
         {"message", {{"code", -3}, {"message", "Not available or not supported"}}},
         {"keepCallback", false}};

// The same picture is named in three ways: relative to _doc, as a file URL and as an absolute
// path. All three answer with the file URL of the source, not with a library name.
TEST_F(NXGallerySaveTest, LocalFilesInsideTheRootsAreSavedByTheirURL) {
  put("a.jpg", photos::jpeg(20, 10));
  put("b.png", fixtures::halvesFile(8, 8, ".png"));
  TestClip clip;
  clip.frames = 5;
  ASSERT_EQ(clip.write(fs::path(doc_) / "clip.mp4"), "");
  const std::string a = (fs::path(doc_) / "a.jpg").string();
  const std::pair<Json, std::string> cases[] = {
      {"_doc/a.jpg", a},
      {PercentEncoding::fileURLWithPath(a), a},
      {a, a},
      {"_doc/b.png", (fs::path(doc_) / "b.png").string()},
      {"_doc/clip.mp4", (fs::path(doc_) / "clip.mp4").string()},
  };
  for (const auto& [file, path] : cases) {
    EXPECT_EQ(save(file), saved(PercentEncoding::fileURLWithPath(path))) << file.dump();
  }
  // Saving one file three times makes three entries, as duplicates are not merged. The number runs
  // on across file types, so the PNG is 4 and the clip is 5.
  EXPECT_EQ(library(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG",
                                                 "IMG_0004.PNG", "IMG_0005.MP4"}));
  EXPECT_TRUE(fs::exists(a));  // copied, not moved
}

TEST_F(NXGallerySaveTest, UnusableArgumentsAnswerNoFile) {
  std::ofstream(fs::path(doc_) / "notes.txt") << "not a picture";
  // This picture exists and is a valid JPEG, so its refusal below can come only from where it
  // lies. It is tried as a path, as a file URL and through parent steps from _doc.
  const fs::path outside = app_.sandbox() / "outside.jpg";
  photos::write(outside, photos::jpeg(4, 4));
  // Besides the wrong types, the last two rows hold 1 << 20 = 1048576 letters, once as a plain
  // name and once as a host followed by a space; both must still get the ordinary answer.
  const Json cases[] = {"",
                        42,
                        Json::object(),
                        "/etc/hostname",
                        outside.string(),
                        PercentEncoding::fileURLWithPath(outside.string()),
                        "_doc/../../outside.jpg",
                        "_doc/missing.jpg",
                        "ftp://127.0.0.1/a.jpg",
                        "javascript://x",
                        std::string(1 << 20, 'a'),
                        "http://" + std::string(1 << 20, 'a') + " "};
  for (const Json& file : cases) EXPECT_EQ(save(file), kNoFile) << file.dump();
  // A readable file the library does not take is the library's refusal.
  const Json refused = save("_doc/notes.txt");
  EXPECT_EQ(refused.value("status", 0), 2);
  EXPECT_NE(refused["message"].value("code", 0), -3);
  EXPECT_TRUE(library().empty());
  // Without arguments there is no callback id to look up, so the length of the whole transcript is
  // compared before and after the call.
  const std::size_t heard = app_.transcript().size();
  app_.call("Gallery.save", Json::array());  // no arguments: no answer at all
  EXPECT_EQ(app_.transcript().size(), heard);
}

// The prompt answer counts only while the status is notDetermined: restricted and denied fail even
// with allow set to true. A declined prompt gives the same answer as a status that was denied from
// the start.
TEST_F(NXGallerySaveTest, PermissionStatesAndTheFirstPrompt) {
  put("a.jpg", photos::jpeg(20, 10));
  struct Case {
    Status status;
    bool allow;
    Json answer;
  };
  const std::string url = PercentEncoding::fileURLWithPath((fs::path(doc_) / "a.jpg").string());
  const Case cases[] = {
      {Status::restricted, true, error(1, "No access: PHAuthorizationStatusRestricted")},
      {Status::denied, true, error(2, "No access: PHAuthorizationStatusDenied")},
      {Status::notDetermined, false, error(2, "No access: PHAuthorizationStatusDenied")},
      {Status::notDetermined, true, saved(url)},
      {Status::limited, true, saved(url)},
  };
  for (const Case& c : cases) {
    // Set anew for each row, because answering the prompt may change the status that the next row
    // would start from.
    DevicePermissions::current().setStatus("photos", c.status);
    DevicePermissions::current().setPromptAnswer("photos", c.allow);
    EXPECT_EQ(save("_doc/a.jpg"), c.answer) << DevicePermissions::word(c.status);
  }
}

TEST_F(NXGallerySaveTest, RemotePicturesOverHttpWithinTheirBounds) {
  LoopbackHttpServer server;
  const ImageBytes png = fixtures::halvesFile(8, 8, ".png");
  server.route("/a.png",
               LoopbackHttpServer::Response{
                   200, {{"Content-Type", "image/png"}}, std::string(png.begin(), png.end())});
  // 8192 bytes are twice the configured limit of 4096, so this download fails by size.
  server.route("/huge.png", LoopbackHttpServer::Response::text(std::string(8192, 'x')));
  LoopbackHttpServer::Response slow = LoopbackHttpServer::Response::text("late");
  // Nothing is sent, not even the response head, until release() is called, so the request runs
  // into the timeout.
  slow.hold = LoopbackHttpServer::Hold::beforeHead;
  server.route("/slow.png", slow);
  server.route("/text", LoopbackHttpServer::Response::text("no picture"));

  const Json answer = save(server.url("/a.png"));
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  const std::string path = answer["message"].value("path", "");
  // A remote picture has no local source, so the answer is an asset URL. Only its beginning is
  // compared, since the id after it is not known in advance.
  EXPECT_EQ(path.rfind("assets-library://asset/asset.PNG?id=", 0), 0u) << path;
  EXPECT_EQ(library(), std::vector<std::string>{"IMG_0001.PNG"});

  const Json downloadFailed = error(-6, "Network error while loading media");
  EXPECT_EQ(save(server.url("/missing.png")), downloadFailed);
  EXPECT_EQ(save(server.url("/huge.png")), downloadFailed);
  EXPECT_EQ(save(server.url("/slow.png")), downloadFailed);
  // Called only after the slow save has been answered. Its body is no picture, so arriving in time
  // it would be expected to give -5 as /text does, not -6.
  server.release();
  EXPECT_EQ(save(server.url("/text")), error(-5, "Media cannot be opened or converted"));
  // Still only the first picture: none of the failed downloads left an entry behind.
  EXPECT_EQ(library().size(), 1u);
}

// The example, line by line: a photo taken with an empty device/Camera/, saved, and a
// system file refused.
TEST_F(NXGallerySaveTest, CapturedPhotoIsSavedAndSystemFilesAreNot) {
  // The capture is completed by a tap on the screen, so a key window with a root controller is set
  // up before the call.
  auto window = objc_new<UIWindow>();
  window->initWithFrame(UIScreen::mainScreen()->bounds());
  window->setRootViewController(objc_new<UIViewController>());
  window->makeKeyAndVisible();
  // Here the callback id comes first and the options second, the reverse of Gallery.save.
  app_.call("Camera.captureImage", Json{"c1", {{"filename", "_doc/shot.jpg"}}});
  UIUserSimulator::perform({{"tap", "Take Photo"}});
  app_.advance(0.5);
  app_.runUntilIdle();
  ASSERT_EQ(app_.results("c1"),
            Json::array({{{"status", 1}, {"message", "_doc/shot.jpg"}, {"keepCallback", false}}}));
  auto shot = UIImage::imageWithContentsOfFile((fs::path(doc_) / "shot.jpg").string());
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->pixelWidth(), 1280);
  EXPECT_EQ(shot->pixelHeight(), 960);
  EXPECT_EQ(save("_doc/shot.jpg"),
            saved(PercentEncoding::fileURLWithPath((fs::path(doc_) / "shot.jpg").string())));
  // The number 0001 shows that the capture itself wrote only to _doc; the library entry comes from
  // the save.
  EXPECT_EQ(library(), std::vector<std::string>{"IMG_0001.JPG"});
  EXPECT_EQ(save("/etc/hostname"), kNoFile);
}

}  // namespace
