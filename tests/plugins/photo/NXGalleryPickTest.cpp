// Picking as a page does it: pick: with options, the user in the picker, the files written
// under the save path and the one answer of each pick.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/DevicePermissions.h"
#include "platform/foundation/NSPathUtilities.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/graphics/UIImage.h"
#include "platform/objc/MessageSend.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIImagePickerController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIUserSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/photo/NXGalleryExport.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerConfig.h"
#include "plugins/photo/picker/ZVTZImagePickerController.h"
#include "plugins/photo/picker/ZVTZPhotoPickerController.h"
#include "tests/harness/TestApp.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/photos/PhotoFixtures.h"
#include "tests/plugins/photo/PhotoDevice.h"

namespace {

using Json = nlohmann::ordered_json;
using Status = DevicePermissions::Status;
namespace fs = std::filesystem;

// Puts files into a simulated photo library, starts picks as a page would, acts as the user in the
// picker and checks the files and answers that come out. The order matters: add() the pictures,
// scan() so that the library knows them, pick(), then choose() or cancelPicker(), and last
// answerOf(). Most steps reach the picker through the window's presented controller, so a picker
// left open by one pick gets in the way of the next. The image manager and the picker's
// configuration are shared by the process and are put back by the destructor.
class NXGalleryPickTest : public ::testing::Test {
 protected:
  // doc_ and device_ are both built from app_, so app_ has to stay the first member. The camera is
  // registered as well because one test checks that it and the gallery refuse each other's
  // sessions.
  NXGalleryPickTest()
      : app_(Json{{"Gallery", "NXGallery"}, {"Camera", "NXCamera"}}),
        doc_(app_.context()->appInfo()->documentPath()),
        device_(app_.sandbox()) {
    app_.frame();
  }
  ~NXGalleryPickTest() override {
    // Work still running may read the shared manager, so the loop is emptied before its settings
    // are put back.
    app_.runUntilIdle();
    auto manager = ZVTZImageManager::manager();
    manager->option = nullptr;
    manager->originImageOnly = false;
    manager->pickerDelegate.reset();
    manager->shouldFixOrientation = false;
    manager->sortAscendingByModificationDate = false;
    ZVTZImagePickerConfig::resetForTesting();
  }

  fs::path library() const { return app_.sandbox() / "device" / "Photos"; }
  void add(const std::string& name, const ImageBytes& bytes) {
    photos::write(library() / name, bytes);
  }
  // Files added to the folder are not in the library until it is indexed again. The index is
  // awaited here, and the loop then runs so that anything it queued is done before a pick starts.
  void scan() {
    auto photoLibrary = PHPhotoLibrary::sharedPhotoLibrary();
    photoLibrary->rescan();
    photoLibrary->waitForIndex();
    app_.runUntilIdle();
  }
  // The third argument is the callback id for the over-maximum event, the same "max" for each
  // pick. The half second lets the picker appear, so tests can call picker() straight afterwards.
  void pick(const std::string& id, Json options, const std::string& frame = "main") {
    app_.call("Gallery.pick", Json{id, std::move(options), "max"}, frame);
    app_.advance(0.5);
  }
  // Null when nothing is presented and also when something else is, such as an alert or the
  // system's own picker.
  Ref<ZVTZImagePickerController> picker() const {
    return std::dynamic_pointer_cast<ZVTZImagePickerController>(
        device_.window->rootViewController()->presentedViewController());
  }
  Ref<ZVTZPhotoPickerController> grid() const {
    auto shown = picker();
    return shown == nullptr
               ? nullptr
               : std::dynamic_pointer_cast<ZVTZPhotoPickerController>(shown->topViewController());
  }
  // Selects the grid's models in the given order, then "Done".
  void choose(const std::vector<std::string>& names) {
    // Puts the models straight into the picker's selection without tapping cells, so the order of
    // the names is the pick order. A failed ASSERT leaves only this helper: the calling test goes
    // on and fails at its next check.
    auto page = grid();
    ASSERT_NE(page, nullptr);
    for (const std::string& name : names) {
      bool found = false;
      for (const auto& model : page->models) {
        if (model->asset->valueForKey("filename") != name) continue;
        picker()->addSelectedModel(model);
        found = true;
      }
      ASSERT_TRUE(found) << name;
    }
    page->doneButtonClick();
  }
  Json answerOf(const std::string& id, const std::string& frame = "main") {
    // At most 400 turns of 0.05 seconds, which is 20 seconds of app time; after that a null Json
    // is returned.
    for (int i = 0; i < 400 && app_.results(id, frame).empty(); ++i) app_.advance(0.05);
    const Json results = app_.results(id, frame);
    EXPECT_LE(results.size(), 1u) << results.dump();
    return results.empty() ? Json() : results[0];
  }
  static Json error(long code, const std::string& message) {
    return Json{{"status", 2},
                {"message", {{"code", code}, {"message", message}}},
                {"keepCallback", false}};
  }
  // Some failures answer with a bare number as the message, where others carry an object with a
  // code and a text. The tests keep the two shapes apart, as a page has to.
  static Json number(long value) {
    return Json{{"status", 2}, {"message", value}, {"keepCallback", false}};
  }
  static fs::path pathOf(const Json& url) {
    return PercentEncoding::decode(url.get<std::string>().substr(7)).value_or("");
  }
  static std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool shows(const std::string& text) {
    return UIUserSimulator::tree(false).dump().find("\"text\":\"" + text + "\"") !=
           std::string::npos;
  }
  // Ends the pick as the user's cancel does, so the pick's id receives an answer with code -2 and
  // the session is free.
  void cancelPicker() {
    ASSERT_NE(picker(), nullptr);
    picker()->cancelButtonClick();
    app_.runUntilIdle();
  }
  void user(const Json& line) {
    UIUserSimulator::perform(line);
    app_.runUntilIdle();
  }

  TestApp app_;
  std::string doc_;
  PhotoDevice device_;
};

TEST_F(NXGalleryPickTest, ThreeCompressedPhotosAnswerOnceInPickOrder) {
  add("IMG_0001.JPG", photos::jpeg(2000, 1500));
  add("IMG_0002.JPG", photos::jpeg(300, 200));
  add("IMG_0003.JPG", photos::jpeg(200, 300));
  scan();
  pick("p1", {{"multiple", true}, {"maximum", 3}, {"filename", "_doc/picked/"}});
  ASSERT_NE(picker(), nullptr);
  EXPECT_EQ(picker()->maxImagesCount(), 3);
  // Not the order of the library, so the checks below can tell pick order from library order.
  choose({"IMG_0003.JPG", "IMG_0001.JPG", "IMG_0002.JPG"});
  const Json answer = answerOf("p1");
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  EXPECT_EQ(answer["message"]["multiple"], true);
  const Json& files = answer["message"]["files"];
  ASSERT_EQ(files.size(), 3u);
  const char* order[] = {"IMG_0003.JPG", "IMG_0001.JPG", "IMG_0002.JPG"};
  for (std::size_t i = 0; i < 3; ++i) {
    const fs::path file = pathOf(files[i]);
    EXPECT_EQ(file.parent_path(), fs::path(doc_) / "picked");
    const std::string name = file.filename().string();
    // The written name carries the mode and the name of the library file, which is how each slot
    // is matched to its photo.
    EXPECT_NE(name.find("-compressed-"), std::string::npos) << name;
    EXPECT_NE(name.find(order[i]), std::string::npos) << name;
    EXPECT_EQ(bytesOf(file).substr(0, 2), "\xFF\xD8");
  }
  // The size rule: the shorter side capped at 1080.
  auto large = UIImage::imageWithContentsOfFile(pathOf(files[1]).string());
  ASSERT_NE(large, nullptr);
  // The photo is 2000 by 1500, so its height is brought to 1080 and its width to 2000 * 1080 /
  // 1500 = 1440.
  EXPECT_EQ(large->pixelHeight(), 1080);
  EXPECT_EQ(large->pixelWidth(), 1440);
  EXPECT_EQ(picker(), nullptr) << "the picker is dismissed";
  // The session is free again: a new pick shows the picker.
  pick("p2", Json::object());
  EXPECT_NE(picker(), nullptr);
  cancelPicker();
  EXPECT_EQ(answerOf("p2")["message"]["code"], -2);
}

TEST_F(NXGalleryPickTest, OriginalsAreByteEqualGifsKeptAndHeicBecomesJpegWithItsProfile) {
  add("IMG_0001.JPG", photos::jpeg(2000, 1500));
  add("IMG_0002.GIF", fixtures::halvesFile(40, 20, ".gif"));
  add("IMG_0003.HEIC", fixtures::fileBytes("images/halves-srgb.heic"));
  scan();
  struct Case {
    Json sizeType;
    const char* mode;
  };
  for (const Case& c : {Case{{"original"}, "-origin-"}, Case{{"compressed"}, "-compressed-"}}) {
    SCOPED_TRACE(c.mode);
    const std::string id = std::string("p") + c.mode;
    // Both rounds write into the same folder; the mode in the file name keeps their files apart.
    pick(id, {{"multiple", true}, {"sizeType", c.sizeType}, {"filename", "_doc/"}});
    choose({"IMG_0001.JPG", "IMG_0002.GIF", "IMG_0003.HEIC"});
    const Json answer = answerOf(id);
    ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
    const Json& files = answer["message"]["files"];
    ASSERT_EQ(files.size(), 3u);
    for (const Json& url : files) {
      EXPECT_NE(pathOf(url).filename().string().find(c.mode), std::string::npos) << url;
    }
    const bool original = std::string(c.mode) == "-origin-";
    // Compares against the flag and so covers both rounds: equal bytes for the original, different
    // bytes once compressed.
    EXPECT_EQ(bytesOf(pathOf(files[0])) == bytesOf(library() / "IMG_0001.JPG"), original);
    // Holds in both rounds, as a GIF is copied as it is even when compressed files are asked for.
    EXPECT_EQ(bytesOf(pathOf(files[1])), bytesOf(library() / "IMG_0002.GIF"));
    const fs::path heic = pathOf(files[2]);
    // The HEIC picture is the exception to byte-equal originals: it is turned into a JPEG in both
    // modes.
    EXPECT_EQ(heic.extension(), ".jpg");
    const std::string jpeg = bytesOf(heic);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    if (original) {
      // "ICC_PROFILE" is the label that opens a colour profile segment in a JPEG file, so finding
      // it shows that the profile was carried over.
      EXPECT_NE(jpeg.find("ICC_PROFILE"), std::string::npos);
    }
    auto picture = UIImage::imageWithContentsOfFile(heic.string());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixelWidth(), 64);
  }
}

// A picture that cannot be had fails only its own slot; nothing written answers -5, nothing
// picked -4; every ending frees the session.
TEST_F(NXGalleryPickTest, FailedSlotsAndEmptyConfirmations) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  add("IMG_0002.JPG", photos::jpeg(30, 20));
  add("IMG_0003.JPG", photos::jpeg(30, 20));
  // Marks the second photo as stored in the cloud, with a download that takes 200 ms and then
  // fails. It is written before the scan so that the library picks it up with the files.
  std::ofstream(app_.sandbox() / "device" / "photos.json")
      << R"({"assets": {"IMG_0002.JPG": {"cloud": {"ms": 200, "fail": true}}}})";
  scan();
  pick("middle", {{"multiple", true}, {"filename", "_doc/"}});
  choose({"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"});
  const Json answer = answerOf("middle");
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  // Three photos were chosen and the middle one can't be fetched. Its slot is left out instead of
  // being filled with a blank, so the third photo moves up to index 1.
  ASSERT_EQ(answer["message"]["files"].size(), 2u);
  EXPECT_NE(answer["message"]["files"][1].get<std::string>().find("IMG_0003"), std::string::npos);

  // The picker drops a photo it cannot download: nothing reaches the gallery.
  pick("none", {{"filename", "_doc/"}});
  choose({"IMG_0002.JPG"});
  // Differs from the case above in that no other photo is left, so the pick ends as if nothing had
  // been chosen.
  EXPECT_EQ(answerOf("none"), number(-4));
  EXPECT_EQ(picker(), nullptr);

  // Nowhere to write: every slot fails.
  pick("unwritable", {{"filename", "_www/"}});
  choose({"IMG_0001.JPG"});
  // Here the photo did reach the gallery but could not be written, which is why the answer is -5
  // and not -4.
  EXPECT_EQ(answerOf("unwritable"), number(-5));

  // Bytes that are no picture cannot be recompressed; originals are never decoded.
  EXPECT_FALSE(NXGalleryExport::exportBytes({'x', 'y'}, false, false));
  // With the second argument true the bytes pass through unread, so even these two come back
  // unchanged.
  EXPECT_EQ(NXGalleryExport::exportBytes({'x', 'y'}, true, false), (ImageBytes{'x', 'y'}));
  // The time is cut to whole seconds, and false selects "compressed". Each dot and slash in front
  // of the extension becomes an underscore, so "../a/b" turns into "___a_b" and can't name another
  // folder. The last argument replaces .HEIC with .jpg.
  EXPECT_EQ(NXGalleryExport::suggestedName(1700000000.4, false, "../a/b.HEIC", true),
            "1700000000-compressed-___a_b.jpg");
}

TEST_F(NXGalleryPickTest, AccessDecidesAnswersAlertsAndThePicker) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  scan();
  struct Case {
    Status status;
    bool prompt;
    bool alert;
    Json answers;                      // before any alert action
    std::vector<std::string> actions;  // the alert's, in order; none: no alert
    bool picker;
  };
  const Json denied = error(8, "");
  // An alert needs both the option and an access state that was settled earlier. When the user has
  // just said no to the prompt, the refusal is answered without an alert. A denied pick is
  // answered before its alert is closed, while limited access leaves the page waiting for the
  // user's choice.
  const Case cases[] = {
      {Status::authorized, true, true, Json::array(), {}, true},
      {Status::denied, true, false, {denied}, {}, false},
      {Status::denied, true, true, {denied}, {"Go to system settings", "Cancel"}, false},
      {Status::restricted, true, false, {denied}, {}, false},
      {Status::notDetermined, true, true, Json::array(), {}, true},
      {Status::notDetermined, false, true, {denied}, {}, false},
      {Status::limited, true, false, Json::array(), {}, true},
      {Status::limited,
       true,
       true,
       Json::array(),
       {"Go to system settings", "Limit Alert Tips", "Cancel"},
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "a" + std::to_string(++n);
    SCOPED_TRACE(id);
    DevicePermissions::current().setStatus("photos", c.status);
    DevicePermissions::current().setPromptAnswer("photos", c.prompt);
    pick(id, {{"permissionAlert", c.alert}});
    app_.advance(0.5);
    Json answers = app_.results(id);
    // The wording is blanked on both sides, so only the code, the status and the shape of the
    // answers are compared.
    for (Json& answer : answers) answer["message"]["message"] = "";
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(picker() != nullptr, c.picker);
    // When the picker is what is presented, this cast gives null and the list of actions stays
    // empty, as the rows expect.
    auto alert = std::dynamic_pointer_cast<UIAlertController>(
        device_.window->rootViewController()->presentedViewController());
    std::vector<std::string> actions;
    if (alert != nullptr) {
      for (const auto& action : alert->actions()) actions.push_back(action->title());
    }
    EXPECT_EQ(actions, c.actions);
    if (alert != nullptr) {
      user({{"tap", "Cancel"}});
      // Read directly and not with answerOf(), which accepts one answer at most: a denied pick has
      // already answered with 8, and closing its alert adds the -2.
      const Json all = app_.results(id);
      ASSERT_FALSE(all.empty());
      EXPECT_EQ(all.back()["message"]["code"], -2);
    }
    // An open picker is cancelled within its own row, since it would otherwise make the next pick
    // busy.
    if (picker() != nullptr) {
      cancelPicker();
      EXPECT_EQ(app_.results(id).back()["message"]["code"], -2);
    }
    EXPECT_EQ(picker(), nullptr);
  }
  // Limited access with the alert: its tips action leads to the picker.
  DevicePermissions::current().setStatus("photos", Status::limited);
  pick("tips", {{"permissionAlert", true}});
  user({{"tap", "Limit Alert Tips"}});
  app_.advance(0.5);
  EXPECT_NE(picker(), nullptr);
  // Choosing the tips action is no ending, so the page has no answer until the picker is done.
  EXPECT_TRUE(app_.results("tips").empty());
}

TEST_F(NXGalleryPickTest, OptionsBecomePickerSettings) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  scan();
  struct Case {
    Json options;
    long maximum;
    bool images, videos, gif, original, originalSelected;
  };
  // Several picks without a maximum allow 9, and without "multiple" the limit is 1. The original
  // is offered unless only videos are shown or only "compressed" is asked for, and it is
  // preselected when "original" is the sole size. A crop overrides "multiple", so the limit drops
  // to 1, and it also rules out GIFs.
  const Case cases[] = {
      {Json::object(), 1, true, false, true, true, false},
      {{{"multiple", true}, {"maximum", 5}}, 5, true, false, true, true, false},
      {{{"filter", "video"}, {"multiple", true}}, 9, false, true, true, false, false},
      {{{"filter", "none"}, {"sizeType", {"compressed"}}}, 1, true, true, true, false, false},
      {{{"sizeType", {"original"}}}, 1, true, false, true, true, true},
      {{{"multiple", true}, {"crop", {{"width", 300}, {"height", 300}}}},
       1,
       true,
       false,
       false,
       true,
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "o" + std::to_string(++n);
    SCOPED_TRACE(c.options.dump());
    pick(id, c.options);
    auto shown = picker();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->maxImagesCount(), c.maximum);
    EXPECT_EQ(shown->allowPickingImage(), c.images);
    EXPECT_EQ(shown->allowPickingVideo(), c.videos);
    EXPECT_EQ(shown->allowPickingGif, c.gif);
    EXPECT_EQ(shown->allowPickingOriginalPhoto, c.original);
    EXPECT_EQ(shown->isSelectOriginalPhoto, c.originalSelected);
    EXPECT_FALSE(shown->autoDismiss);
    cancelPicker();
    // Counted for each row, so a cancel that answered twice would show up here.
    EXPECT_EQ(app_.results(id).size(), 1u);
  }
}

// One photo session at a time: a second pick or a capture is refused, the running pick
// untouched; the over-maximum event reaches its own id every time.
TEST_F(NXGalleryPickTest, BusySessionsAndOverMaximumEvents) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  add("IMG_0002.JPG", photos::jpeg(30, 20));
  scan();
  pick("first", {{"multiple", true}, {"maximum", 1}, {"filename", "_doc/"}});
  ASSERT_NE(picker(), nullptr);
  pick("again", Json::object());
  // The second frame has to exist before a pick can be called in it.
  app_.frame("second");
  pick("other", Json::object(), "second");
  app_.call("Camera.captureImage", Json{"shot", Json::object()});
  app_.runUntilIdle();
  // The three refusals come from the same pick still being open. The gallery reports code 7 to its
  // own frame and to the other one, while the camera uses its own "device busy" text.
  EXPECT_EQ(answerOf("again")["message"]["code"], 7);
  EXPECT_EQ(answerOf("other", "second")["message"]["code"], 7);
  EXPECT_EQ(answerOf("shot")["message"]["message"], "device busy");
  // The event is sent by selector to the delegate that the picker holds, twice, in place of a user
  // going over the limit by hand.
  auto gallery = picker()->pickerDelegate();
  for (int i = 0; i < 2; ++i) {
    objc_msgSend(gallery, sel_registerName("tz_imagePickerControllerPickOverMaxCount:"),
                 Ref<NSObject>(picker()));
  }
  app_.runUntilIdle();
  // Both events are there and each keeps the callback alive, unlike the pick's own answer, which
  // closes its id.
  EXPECT_EQ(app_.results("max"),
            Json::array({Json{{"status", 1}, {"message", 0}, {"keepCallback", true}},
                         Json{{"status", 1}, {"message", 0}, {"keepCallback", true}}}));
  choose({"IMG_0002.JPG"});
  const Json answer = answerOf("first");
  EXPECT_EQ(answer.value("status", 0), 1) << answer.dump();
  // "multiple" repeats what the page asked for and not how many files came: the maximum was 1
  // here.
  EXPECT_EQ(answer["message"]["multiple"], true);
}

TEST_F(NXGalleryPickTest, EarlierPicksArePreselectedByTheirFiles) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  add("IMG_0002.JPG", photos::jpeg(30, 20));
  scan();
  pick("p1", {{"multiple", true}, {"filename", "_doc/"}});
  choose({"IMG_0002.JPG"});
  const Json first = answerOf("p1");
  ASSERT_EQ(first.value("status", 0), 1) << first.dump();
  const std::string url = first["message"]["files"][0];
  // The same written file is named twice, once as a URL and once as a plain path, next to a file
  // that no pick has written.
  pick("p2", {{"multiple", true}, {"selected", {url, pathOf(url).string(), "_doc/other.jpg"}}});
  ASSERT_NE(picker(), nullptr);
  const auto& selected = picker()->selectedAssets();
  // Both spellings lead back to the library photo and are not merged, and the unknown file is
  // dropped, so three entries leave two assets.
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0]->valueForKey("filename"), "IMG_0002.JPG");
  cancelPicker();
}

TEST_F(NXGalleryPickTest, AClosingFrameTakesThePickerDownWithoutAnswer) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  scan();
  app_.frame("second");
  pick("gone", Json::object(), "second");
  ASSERT_NE(picker(), nullptr);
  app_.closeFrame("second");
  app_.runUntilIdle();
  EXPECT_EQ(picker(), nullptr);
  // The page that asked is gone, so the pick ends with no answer at all, not even the -2 of a
  // cancel.
  EXPECT_TRUE(app_.results("gone", "second").empty());
  pick("next", Json::object());
  EXPECT_NE(picker(), nullptr) << "the session was released";
  cancelPicker();
}

// A video whose output cannot be made asks to retry; the chain waits for the answer.
TEST_F(NXGalleryPickTest, FailedVideosRetryOrGiveUpAndRepickedVideosLandBeside) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  fs::create_directories(library());
  TestClip clip;
  clip.frames = 5;
  ASSERT_EQ(clip.write(library() / "CLIP.MP4"), "");
  scan();
  // A plain file now stands where the "videos" folder should be made, so writing the video fails
  // until it is removed.
  const fs::path blocker = fs::path(doc_) / "videos";
  std::ofstream(blocker) << "a file where the folder goes";
  struct Case {
    const char* button;
    std::size_t files;
    const char* video;  // the name written, when one is
  };
  // Giving up drops only the video, so the photo is the one file left. Retrying writes both.
  const Case cases[] = {{"Cancel", 1, nullptr}, {"Retry", 2, "CLIP_origin.mp4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    const std::string id = std::string("v") + c.button;
    pick(id, {{"multiple", true}, {"filter", "none"}, {"filename", "_doc/videos/"}});
    choose({"CLIP.MP4", "IMG_0001.JPG"});
    // Waits up to 100 turns of 0.05 seconds, or 5 seconds of app time, for the question to appear.
    for (int i = 0; i < 100 && !shows("Retry"); ++i) app_.advance(0.05);
    ASSERT_TRUE(shows("File download failed, try to download again?"));
    EXPECT_TRUE(app_.results(id).empty()) << "the chain waits";
    // Removed before either button is tapped: the photo comes after the video and needs the folder
    // even when the video is given up.
    fs::remove(blocker);
    user({{"tap", c.button}});
    const Json answer = answerOf(id);
    // The first round has by now made a real folder with the photo in it. It is replaced by a
    // blocking file again so that the second round fails in the same way; the answer is already in
    // hand, and only its count of files is used below.
    if (c.video == nullptr) {
      fs::remove_all(blocker);
      std::ofstream(blocker) << "again";
    }
    ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
    const Json& files = answer["message"]["files"];
    ASSERT_EQ(files.size(), c.files);
    if (c.video != nullptr) {
      // The video was chosen first and keeps the first slot, although it took a second attempt.
      EXPECT_EQ(pathOf(files[0]).filename(), c.video);
    }
  }
  // The same video again: a fresh name beside the first.
  pick("again", {{"multiple", true}, {"filter", "none"}, {"filename", "_doc/videos/"}});
  choose({"CLIP.MP4"});
  // Relies on the Retry round, which left its folder and CLIP_origin.mp4 in place; that name is
  // taken, so the copy gets the suffix _1.
  const Json again = answerOf("again");
  ASSERT_EQ(again.value("status", 0), 1) << again.dump();
  EXPECT_EQ(pathOf(again["message"]["files"][0]).filename(), "CLIP_origin_1.mp4");
}

// With only videos and one at most, the picker hands one video over: its location is answered
// as the asset service gives it, after the picker has gone.
TEST_F(NXGalleryPickTest, ASingleVideoIsAnsweredAsTheServiceGivesIt) {
  fs::create_directories(library());
  TestClip clip;
  clip.frames = 5;
  ASSERT_EQ(clip.write(library() / "CLIP.MP4"), "");
  scan();
  // Only videos and no "multiple", so the limit is 1 and the pick takes the single video path
  // instead of the one that fills slots.
  pick("one", {{"filter", "video"}, {"filename", "_doc/"}});
  choose({"CLIP.MP4"});
  const Json answer = answerOf("one");
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  EXPECT_EQ(answer["message"]["multiple"], false);
  const std::string location = answer["message"]["files"][0];
  // Compared as a whole, which fixes the encoding of the URL and also the name: the clip's own
  // name with "_origin", without the time that photos get.
  EXPECT_EQ(location, PercentEncoding::fileURLWithPath(doc_ + "/CLIP_origin.mp4"));
  EXPECT_EQ(picker(), nullptr);
  pick("blocked", {{"filter", "video"}, {"filename", "_www/"}});
  choose({"CLIP.MP4"});
  // The single video path reports a failed write as an object with code 1, not as the bare -5 that
  // photo slots give.
  EXPECT_EQ(answerOf("blocked")["message"]["code"], 1);
  EXPECT_EQ(picker(), nullptr);
}

// The crop editor's results: written whole under a reserved name, or -5; either way the pick
// ends and the next one can start. A crop beyond the limits is refused at once.
TEST_F(NXGalleryPickTest, CropResultsAndLimits) {
  add("IMG_0001.JPG", photos::jpeg(30, 20));
  scan();
  const Json crop = {{"width", 40}, {"height", 20}, {"quality", 90}};
  pick("c1", {{"crop", crop}, {"filename", "_doc/crops/"}});
  ASSERT_NE(picker(), nullptr);
  auto manager = ZVTZImageManager::manager();
  // The pick itself installs this callback on the shared manager. The test then calls it in place
  // of the editor, so no crop has to be made by hand.
  ASSERT_TRUE(manager->cropSuccessCallback);
  manager->cropSuccessCallback(UIImage::imageWithData(photos::jpeg(80, 80)));
  const Json answer = answerOf("c1");
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  EXPECT_EQ(answer["message"]["multiple"], true);
  auto written = UIImage::imageWithContentsOfFile(pathOf(answer["message"]["files"][0]).string());
  ASSERT_NE(written, nullptr);
  // The editor's 80 by 80 picture is brought to the 40 by 20 of the crop option before it is
  // written.
  EXPECT_EQ(written->pixelWidth(), 40);
  EXPECT_EQ(written->pixelHeight(), 20);
  EXPECT_EQ(picker(), nullptr);

  pick("c2", {{"crop", crop}, {"filename", "_www/"}});
  ASSERT_TRUE(manager->cropSuccessCallback);
  manager->cropSuccessCallback(UIImage::imageWithData(photos::jpeg(80, 80)));
  // The crop path wraps -5 in an object with a code, so number() would not match here.
  EXPECT_EQ(answerOf("c2")["message"]["code"], -5);
  pick("c3", {{"crop", crop}});
  ASSERT_TRUE(manager->cropFailCallback);
  // The editor may fail without giving a reason; a null argument must still end the pick with an
  // answer.
  manager->cropFailCallback(nullptr);
  EXPECT_EQ(answerOf("c3")["message"]["code"], -5);
  EXPECT_EQ(picker(), nullptr);

  // 9000 is over the crop limit although the height is small, so the pick ends before a picker is
  // shown.
  pick("huge", {{"crop", {{"width", 9000}, {"height", 10}}}});
  EXPECT_EQ(answerOf("huge")["message"]["code"], -5);
  EXPECT_EQ(picker(), nullptr);
}

// The oldest systems use the system picker: a chosen photo is written upright as PNG, a
// cancel answers -2 and closes.
TEST_F(NXGalleryPickTest, TheSystemPickerOnTheOldestSystems) {
  add("IMG_0001.JPG", photos::jpeg(30, 20, {.orientation = 6}));
  scan();
  UIDeviceSettings::current().applyJSON({{"osGenerationCode", 0}});
  pick("s1", Json::object());
  // The presented controller is of the system's own class here, so the fixture's picker() would
  // return null.
  auto shown = std::dynamic_pointer_cast<UIImagePickerController>(
      device_.window->rootViewController()->presentedViewController());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
  user({{"tap", "IMG_0001.JPG"}});
  const Json answer = answerOf("s1");
  ASSERT_EQ(answer.value("status", 0), 1) << answer.dump();
  const fs::path file = pathOf(answer["message"]["files"][0]);
  EXPECT_EQ(file.extension(), ".png");
  auto written = UIImage::imageWithContentsOfFile(file.string());
  ASSERT_NE(written, nullptr);
  // The stored picture is 30 by 20 with orientation 6. Written upright its sides are swapped, so
  // the width is 20.
  EXPECT_EQ(written->pixelWidth(), 20);
  // Opens only because the first pick released the session when it answered.
  pick("s2", Json::object());
  user({{"tap", "Cancel"}});
  EXPECT_EQ(answerOf("s2")["message"]["code"], -2);
  EXPECT_EQ(device_.window->rootViewController()->presentedViewController(), nullptr);
}

}  // namespace
