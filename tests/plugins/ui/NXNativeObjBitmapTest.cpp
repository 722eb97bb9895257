/*
 * Checks the bitmaps that a page makes, loads, saves, captures and recycles by id. SetUp writes a
 * PNG and a JPEG of 40 x 20 into the document directory, and the tests load them and inspect the
 * files that come out. Loads and saves finish in the background, so their answers are awaited on
 * the main run loop under a callback id, while listings and data URLs are returned at once as JSON
 * text. Failures are compared by their code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/KJPathUtil.h"
#include "host/MVRAppInfo.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/NSRunLoop.h"
#include "plugins/ui/NXNativeObj.h"
#include "tests/plugins/ui/NXUIFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class NXNativeObjBitmapTest : public NXUIFixture {
 protected:
  Json features() const override { return Json{{"UI", "NXUI"}, {"NativeObj", "NXNativeObj"}}; }

  void SetUp() override {
    NXUIFixture::SetUp();
    doc_ = KJPathUtil::h5Path2SysPath_basePath_context("_doc/", "", app().context());
    fs::create_directories(doc_);
    writeBytes("in.png", fixtures::halvesFile(40, 20, ".png"));
    writeBytes("in.jpg", fixtures::halvesFile(40, 20, ".jpg"));
  }
  void writeBytes(const std::string& name, const ImageBytes& bytes) {
    std::ofstream(doc_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Reads the raw bytes, so that whole image files can be compared. A missing file reads as an
  // empty string.
  std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void call(const std::string& action, Json arguments) {
    app().call("NativeObj." + action, std::move(arguments));
  }
  std::string sync(const std::string& action, Json arguments) {
    return app().callSync("NativeObj." + action, std::move(arguments));
  }
  // The answer on the callback id once the background work is done: the message on success,
  // {"code"} on failure.
  Json answer(const std::string& action, Json arguments, const std::string& callbackId) {
    // The wait ends as soon as the id has any result, so every call needs a fresh id; with a used
    // one the old answer would be returned before the new work was done.
    call(action, std::move(arguments));
    NSRunLoop::main().runUntil([&] { return !results(callbackId).empty(); }, 10);
    const Json all = results(callbackId);
    // A string that equals no expected value, so a timeout shows up as a failed comparison.
    if (all.empty()) return "no answer";
    const Json& last = all.back();
    // Status 1 marks success. Of an error only the code is kept, which leaves its wording free to
    // change.
    return last["status"] == 1 ? last["message"] : Json{{"code", last["message"]["code"]}};
  }
  Json saved(const std::string& target, Json options, const std::string& id = "b1") {
    // The counter is static and gives each save its own callback id, as answer() needs.
    static int count = 0;
    const std::string cb = "sv" + std::to_string(++count);
    return answer("save", {id, target, std::move(options), cb}, cb);
  }
  // The format is judged by the leading bytes, because the tests write files whose names and
  // contents disagree.
  bool isPNG(const std::string& path) { return readText(path).starts_with("\x89PNG"); }
  bool isJPEG(const std::string& path) { return readText(path).starts_with("\xFF\xD8"); }

  std::string doc_;
};

TEST_F(NXNativeObjBitmapTest, SavesChooseTheFormatQualityAndTheTargetsName) {
  call("Bitmap", {"b1", "shot", "_doc/in.png"});
  struct Case {
    const char* target;
    Json options;
    bool png;
  };
  // With options in a dictionary, PNG is written when either the target's name or the format word
  // says so, and the word ignores case. Options that are no dictionary give a JPEG, even under a
  // name ending in .png.
  const std::vector<Case> cases{
      {"_doc/o1.png", {{"format", "jpg"}}, true},
      {"_doc/o2.jpg", Json::object(), false},
      {"_doc/o3.jpg", {{"format", "PNG"}}, true},
      {"_doc/o4.png", "not options", false},
  };
  for (const auto& c : cases) {
    const Json result = saved(c.target, c.options);
    const std::string path = doc_ + "/" + fs::path(c.target).filename().string();
    // The answer gives the picture's pixel size and the length of the written file in bytes.
    EXPECT_EQ(
        result,
        (Json{{"path", "file://" + path}, {"w", 40}, {"h", 20}, {"size", fs::file_size(path)}}))
        << c.target;
    EXPECT_EQ(isPNG(path), c.png) << c.target;
    EXPECT_EQ(isJPEG(path), !c.png) << c.target;
  }
  EXPECT_EQ(readText(doc_ + "/o4.png"), readText(doc_ + "/o2.jpg")) << "JPEG at 0.5";
  // Quality 5 gives the same bytes as 20, and 150 the same as 100. The comparison of 20 with 100
  // shows that the value has an effect at all.
  saved("_doc/q5.jpg", {{"quality", 5}});
  saved("_doc/q20.jpg", {{"quality", 20}});
  saved("_doc/q150.jpg", {{"quality", 150}});
  saved("_doc/q100.jpg", {{"quality", 100}});
  EXPECT_EQ(readText(doc_ + "/q5.jpg"), readText(doc_ + "/q20.jpg"));
  EXPECT_EQ(readText(doc_ + "/q150.jpg"), readText(doc_ + "/q100.jpg"));
  EXPECT_NE(readText(doc_ + "/q20.jpg"), readText(doc_ + "/q100.jpg"));

  // The clip keeps the right half of the 40 x 20 picture: pixel (2, 2) of the result is (22, 2) of
  // the source, which is blue.
  saved("_doc/clip.png", {{"clip", {{"left", 20}, {"top", 0}, {"width", 20}, {"height", 20}}}});
  VipsImageRef clipped = UIImage::imageWithContentsOfFile(doc_ + "/clip.png")->pixels();
  EXPECT_EQ(vips_image_get_width(clipped.get()), 20);
  EXPECT_EQ(fixtures::pixelAt(clipped, 2, 2), fixtures::kBlue);
}

TEST_F(NXNativeObjBitmapTest, SavesNeverReplaceUnaskedNorWriteOutsideTheWritableRoots) {
  call("Bitmap", {"b1", nullptr, "_doc/in.png"});
  std::ofstream(doc_ + "/kept.png") << "old";
  // Code 1 is the answer for a target that exists when `overwrite` was not given; the old content
  // must survive the attempt.
  EXPECT_EQ(saved("_doc/kept.png", Json::object()), (Json{{"code", 1}}));
  EXPECT_EQ(readText(doc_ + "/kept.png"), "old");
  EXPECT_EQ(saved("_doc/kept.png", {{"overwrite", true}})["w"], 40);
  EXPECT_TRUE(isPNG(doc_ + "/kept.png"));

  // An application resource path and two that climb out with ".." are refused with -1, the same
  // code as for an empty target below.
  for (const char* outside : {"_www/out.png", "/tmp/../etc/out.png", "_doc/../../out.png"}) {
    EXPECT_EQ(saved(outside, Json::object()), (Json{{"code", -1}})) << outside;
  }
  EXPECT_FALSE(fs::exists(app().context()->appInfo()->wwwPath() + "/out.png"));
  EXPECT_EQ(saved("_doc/x.png", Json::object(), "nobody"), (Json{{"code", 13}}));
  EXPECT_EQ(saved("", Json::object()), (Json{{"code", -1}}));

  // A capture has the screen's scale: its file is the scale variant, checked by that name.
  EXPECT_EQ(answer("captureWebview", {"b1", "main", "cap", Json::object()}, "cap"), 0);
  std::ofstream(doc_ + "/shot@3x.png") << "old";
  EXPECT_EQ(saved("_doc/shot.png", Json::object()), (Json{{"code", 1}}));
  EXPECT_EQ(readText(doc_ + "/shot@3x.png"), "old");
  EXPECT_FALSE(fs::exists(doc_ + "/shot.png"));
  EXPECT_EQ(saved("_doc/shot2.png", Json::object())["path"], "file://" + doc_ + "/shot2@3x.png");
}

TEST_F(NXNativeObjBitmapTest, LoadsAnswerTheirCodesAndDataURLsNameTheRealFormat) {
  call("Bitmap", {"b1", nullptr, nullptr});
  EXPECT_EQ(answer("load", {"b1", "_doc/in.jpg", "l1"}, "l1"), 0);
  // "/9j/" is how the first bytes of a JPEG, FF D8 FF, look in base64; "iVBOR" further down is the
  // start of a PNG. This checks the data itself as well as the label.
  EXPECT_TRUE(Json::parse(sync("toBase64Data", {"b1"}))
                  .get<std::string>()
                  .starts_with("data:image/jpeg;base64,/9j/"));
  EXPECT_EQ(answer("load", {"B1", "_doc/in.png", "l2"}, "l2"), 0) << "ids ignore case";
  EXPECT_TRUE(Json::parse(sync("toBase64Data", {"b1"}))
                  .get<std::string>()
                  .starts_with("data:image/png;base64,iVBOR"));

  // Starts with a GIF signature but holds no picture, so the load gets as far as decoding and
  // fails there.
  std::ofstream(doc_ + "/fake.gif") << "GIF89a but nothing else";
  const std::string png = Base64::encode(readText(doc_ + "/in.png"));
  struct Case {
    const char* action;
    Json data;
    Json answer;
  };
  // The rows separate the stages of failure: -1 for a value that is no string, -4 for a missing
  // file, 9 for text that is not valid base64 or lacks ";base64", and 10 for data that decodes to
  // no image. The text "no image" is sent without a prefix and reaches code 10, so the prefix is
  // optional. The successful row comes last and leaves a picture in "b1" for the check after the
  // loop.
  const std::vector<Case> cases{
      {"load", "_doc/missing.png", {{"code", -4}}},
      {"load", "_doc/fake.gif", {{"code", 10}}},
      {"load", 5, {{"code", -1}}},
      {"loadBase64Data", "data:image/png," + png, {{"code", 9}}},
      {"loadBase64Data", "not base64 !", {{"code", 9}}},
      {"loadBase64Data", Base64::encode("no image"), {{"code", 10}}},
      {"loadBase64Data", "data:image/png;base64," + png, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string cb = "c" + std::to_string(++n);
    EXPECT_EQ(answer(c.action, {"b1", c.data, cb}, cb), c.answer) << c.action << " " << n;
  }
  // The last row loaded PNG data, yet the URL holds JPEG bytes and is labelled to match them.
  EXPECT_TRUE(Json::parse(sync("toBase64Data", {"b1"}))
                  .get<std::string>()
                  .starts_with("data:image/jpeg;base64,/9j/"))
      << "the failed gif load left the word \"gif\", which never labels JPEG bytes";
  for (const char* action : {"load", "loadBase64Data"}) {
    EXPECT_EQ(answer(action, {"nobody", "_doc/in.png", "u"}, "u"), (Json{{"code", 13}}));
  }
  EXPECT_EQ(sync("toBase64Data", {"nobody"}), NXPlugin::resultWithUndefined());
}

TEST_F(NXNativeObjBitmapTest, ListsNamesClearsAndRecyclesBitmaps) {
  // Two bitmaps may share the id "b1" and are listed in the order they were made. The number 7 is
  // no name, so the third is listed with a null one.
  call("Bitmap", {"b1", "first", nullptr});
  call("Bitmap", {"b1", "second", "_doc/in.png"});
  call("Bitmap", {"b2", 7, nullptr});
  EXPECT_EQ(Json::parse(sync("getItems", Json::array())),
            (Json{{{"__id__", "b1"}, {"id", "first"}},
                  {{"__id__", "b1"}, {"id", "second"}},
                  {{"__id__", "b2"}, {"id", nullptr}}}));
  // Here the lookup goes by the name instead of the "__id__", again without regard to case.
  EXPECT_EQ(Json::parse(sync("getBitmapById", {"SECOND"})),
            (Json{{"__id__", "b1"}, {"id", "second"}}));
  EXPECT_EQ(sync("getBitmapById", {"third"}), NXPlugin::resultWithUndefined());
  call("clear", {"b1"});
  EXPECT_EQ(Json::parse(sync("getItems", Json::array())).size(), 2u) << "only the first";

  // The plugin object is fetched to look at the bitmap's state, which the page calls do not
  // report.
  auto& plugin =
      dynamic_cast<NXNativeObj&>(*MVRPluginDispatcher::pluginFor(app().frame("main"), "NativeObj"));
  auto bitmap = plugin.getBitmap("b1");
  // A picture from base64 data has no file to be read from again, which is why it needs a backup
  // before it can be recycled.
  ASSERT_EQ(answer("loadBase64Data", {"b1", Base64::encode(readText(doc_ + "/in.jpg")), "l"}, "l"),
            0);
  EXPECT_TRUE(bitmap->imgObjNeedBackup());
  VipsImageRef before = bitmap->imgObj()->pixels();
  // Recycling writes the picture to a temporary file. The next imgObj() still gives a picture, and
  // one pixel from each half shows that the content came through unchanged.
  call("bitmapRecycle", {"b1"});
  const std::string temp = bitmap->autoLoadResPath();
  EXPECT_TRUE(temp.starts_with(app().context()->appInfo()->tmpPath())) << temp;
  EXPECT_TRUE(fs::exists(temp));
  EXPECT_FALSE(bitmap->imgObjNeedBackup());
  VipsImageRef after = bitmap->imgObj()->pixels();
  EXPECT_EQ(fixtures::pixelAt(after, 5, 5), fixtures::pixelAt(before, 5, 5));
  EXPECT_EQ(fixtures::pixelAt(after, 35, 15), fixtures::pixelAt(before, 35, 15));

  // The item's source names a bitmap by its "__id__", in any case. An unknown id still makes an
  // item, but one without a picture.
  call("View", {nullptr,
                "nv",
                {{"width", 40}, {"height", 20}},
                {{{"src", {{"__id__", "B1"}}}}, {{"src", {{"__id__", "none"}}}}}});
  auto view = std::dynamic_pointer_cast<NXNativeView>(window()->nativeViews().viewByID("nv"));
  ASSERT_EQ(view->drawItems().size(), 2u);
  EXPECT_EQ(view->drawItems()[0]->imageSource(), bitmap->imgObj());
  EXPECT_EQ(view->drawItems()[1]->imageSource(), nullptr);

  // The test's own pointer goes and the view's items are reset before the clear, so that nothing
  // here still holds on to the bitmap when its file is looked for.
  bitmap = nullptr;
  view->resetDraw();
  call("clear", {"b1"});
  EXPECT_FALSE(fs::exists(temp)) << "the recycled file goes with the bitmap";
}

}  // namespace
