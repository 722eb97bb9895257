/*
 * Checks image compression at two levels: options parsed directly into their object, and page
 * calls whose output files are decoded again. The fixture puts a 400 by 300 photo.png, red on the
 * left and blue on the right, into the document folder as the usual source. The parsing tests
 * follow the order scale first, then clip, because the clip is measured on the scaled size. The
 * call tests cover the answers, the refusals, and the generated names, which must differ between
 * calls in flight and must be released on failure. The pixel cap is shared by the whole process,
 * so the fixture that lowers it puts it back.
 */
#include "host/MVRPluginDispatcher.h"
#include "host/image/ImageOptionRules.h"
#include "platform/graphics/UIImage.h"
#include "plugins/core/zip/NXZCompressImgOptions.h"
#include "tests/plugins/core/zip/ZipFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using namespace zipfixture;
using fixtures::kBlue;
using fixtures::kRed;
using fixtures::near;
using fixtures::pixelAt;

class NXZipImageTest : public ::testing::Test {
 protected:
  explicit NXZipImageTest(Json settings = Json::object())
      : app_(Json{{"Zip", "NXZip"}}, std::move(settings)) {
    // Runs in the constructor body, when app_ already exists and the document folder is known.
    writeImage("photo.png", fixtures::halvesFile(400, 300, ".png"));
  }
  fs::path doc() const { return app_.context()->appInfo()->documentPath(); }
  void writeImage(const std::string& name, const ImageBytes& bytes) {
    writeText(doc() / name, std::string(bytes.begin(), bytes.end()));
  }
  // Parses without a page call but with the frame's base URL, so relative paths have the same
  // starting point as the page's own.
  Ref<NXZCompressImgOptions> parse(const Json& options) {
    return NXZCompressImgOptions::parse_withContext_withBaseUrl(options, app_.context(),
                                                                app_.frame()->baseURL());
  }
  Json compress(const Json& options, const std::string& callbackId) {
    app_.call("Zip.compressImage", Json{options, callbackId});
    return app_.results(callbackId);
  }

  TestApp app_;
};

TEST_F(NXZipImageTest, OptionsParseFormatQualityRotationAndOutputPath) {
  const std::string docPath = doc().string();
  // Quality goes in on a scale of 0 to 100 and comes out as a fraction: 150 is held at 1, -20
  // becomes 0.001, the text "0" gives 0, and a missing value means 0.5. A rotation of 45 is no
  // quarter turn and counts as 0, while the text "90" is accepted. Without a format the source's
  // extension decides, and ".jpeg" becomes ".jpg".
  const struct {
    Json options;
    int format;
    double quality;
    int rotate;
    std::string outputFolder;
    std::string extension;
  } cases[] = {
      {{{"src", "_doc/photo.png"}}, ImageOptionRules::kFormatPNG, 0.5, 0, docPath, ".png"},
      {{{"src", "_doc/photo.png"}, {"format", "JPG"}, {"quality", 150}, {"rotate", 45}},
       ImageOptionRules::kFormatJPEG,
       1,
       0,
       docPath,
       ".jpg"},
      {{{"src", "_doc/a.jpeg"}, {"quality", -20}, {"rotate", "90"}, {"dst", "_doc/out/"}},
       ImageOptionRules::kFormatJPEG,
       0.001,
       90,
       docPath + "/out",
       ".jpg"},
      {{{"src", "_doc/a.gif"}, {"format", "Png"}, {"quality", "0"}, {"rotate", 270}},
       ImageOptionRules::kFormatPNG,
       0,
       270,
       docPath,
       ".png"},
  };
  for (const auto& c : cases) {
    auto options = parse(c.options);
    EXPECT_EQ(options->outputFormat(), c.format) << c.options.dump();
    EXPECT_DOUBLE_EQ(options->outputQuality(), c.quality) << c.options.dump();
    EXPECT_EQ(options->transform(), c.rotate) << c.options.dump();
    fs::path output = options->outputPath();
    EXPECT_EQ(output.parent_path(), c.outputFolder) << c.options.dump();
    EXPECT_EQ(output.extension(), c.extension) << c.options.dump();
    // rfind with position 0 finds the prefix at the very start or not at all. None of these cases
    // names a file, so each gets a generated name, even the one whose dst ends in a slash and thus
    // means a folder.
    EXPECT_EQ(output.filename().string().rfind("compressImg_", 0), 0u) << output;
  }
  // A dst without a trailing slash names the file itself and takes its extension from the format.
  // The number 1 counts as true for overwrite.
  auto named = parse({{"src", "_doc/photo.png"}, {"dst", "_doc/named"}, {"overwrite", 1}});
  EXPECT_EQ(named->outputPath(), docPath + "/named.png");
  EXPECT_TRUE(named->isOverwrite());
  // Options that are no object still parse, but to an empty input path.
  EXPECT_EQ(parse(Json::array())->inputPath(), "");
  EXPECT_EQ(parse({{"src", "/etc/hostname"}})->outputPath(), "");
}

TEST_F(NXZipImageTest, SizesAndClipsFollowTheSizeRule) {
  // One given side scales the other: width 200 of 400 gives 300 * 200 / 400 = 150, and "50%" or a
  // height of "150px" leads to the same size. With both sides given the proportions are not kept,
  // so 400 by 300 becomes 100 by 100. A width that is no number leaves the size alone.
  const struct {
    Json options;
    CGSize imageSize;
    CGSize outputSize;
    CGRect clip;
    // False when the clip's origin lies outside the picture; clipRect then covers the whole output
    // size.
    bool clipValid;
  } cases[] = {
      {{{"width", 200}}, {400, 300}, {200, 150}, {0, 0, 200, 150}, true},
      {{{"width", "50%"}}, {400, 300}, {200, 150}, {0, 0, 200, 150}, true},
      {{{"height", "150px"}}, {400, 300}, {200, 150}, {0, 0, 200, 150}, true},
      {{{"width", 100}, {"height", 100}}, {400, 300}, {100, 100}, {0, 0, 100, 100}, true},
      {{{"width", "wide"}}, {400, 300}, {400, 300}, {0, 0, 400, 300}, true},
      {{{"clip", {{"left", 10}, {"top", 10}}}}, {100, 100}, {100, 100}, {10, 10, 90, 90}, true},
      {{{"clip", {{"left", "10%"}, {"top", 0}, {"width", 20}}}},
       {100, 100},
       {100, 100},
       {10, 0, 20, 100 * 20 / 100.0},
       true},
      {{{"clip", {{"left", 100}, {"top", 0}}}}, {100, 100}, {100, 100}, {0, 0, 100, 100}, false},
      {{{"clip", {{"left", 0}, {"top", -1}}}}, {100, 100}, {100, 100}, {0, 0, 100, 100}, false},
  };
  for (const auto& c : cases) {
    Json options = c.options;
    options["src"] = "_doc/photo.png";
    auto parsed = parse(options);
    // Must run before the clip is parsed, because the clip is laid on the size worked out here.
    parsed->parseScaleSize(c.imageSize);
    EXPECT_EQ(parsed->outputSize(), c.outputSize) << c.options.dump();
    // Without a size the clip reaches to the far edges: from (10, 10) in 100 by 100 that leaves 90
    // by 90. With width 20 alone the height keeps the picture's proportions, 100 * 20 / 100 = 20.
    // A left of 100 already lies past the last column, so that clip is invalid.
    parsed->parseClipSize(parsed->outputSize());
    EXPECT_EQ(parsed->clipRect(), c.clip) << c.options.dump();
    EXPECT_EQ(parsed->isClipValid(), c.clipValid) << c.options.dump();
  }
}

TEST_F(NXZipImageTest, EachOutputFormatRoundTripsScaledRotatedAndClipped) {
  // 200 by 150 turned a quarter becomes 150 by 200. The clip from (300, 10) leaves 400 - 300 = 100
  // columns and 300 - 10 = 290 rows, and its corner is blue because column 300 lies in the right
  // half.
  const struct {
    Json options;
    const char* extension;
    long width, height;
    fixtures::Rgb topLeft;
  } cases[] = {
      {{{"format", "png"}, {"width", 200}}, ".png", 200, 150, kRed},
      // A quarter turn clockwise puts the left (red) half on top.
      {{{"format", "jpg"}, {"width", "50%"}, {"rotate", 90}, {"quality", 90}},
       ".jpg",
       150,
       200,
       kRed},
      // A clip reaching past the far edges (a width of -5 reads as the image's) is cut there.
      {{{"format", "jpeg"}, {"clip", {{"left", 300}, {"top", 10}, {"width", -5}}}},
       ".jpg",
       100,
       290,
       kBlue},
  };
  int index = 0;
  for (const auto& c : cases) {
    std::string callbackId = "image" + std::to_string(index++);
    Json options = c.options;
    options["src"] = "_doc/photo.png";
    Json results = compress(options, callbackId);
    // An ASSERT, since the following lines index into the first answer.
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0]["status"], 1) << results.dump();
    const Json& answer = results[0]["message"];
    std::string path = answer["path"].get<std::string>().substr(7);
    EXPECT_EQ(answer["path"].get<std::string>().substr(0, 7), "file://");
    EXPECT_EQ(fs::path(path).extension(), c.extension);
    EXPECT_EQ(answer["w"], c.width);
    EXPECT_EQ(answer["h"], c.height);
    EXPECT_EQ(answer["size"], fs::file_size(path));
    // Decoded from disk, so the size and colour checks concern the written picture and not just
    // the numbers in the answer.
    auto written = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->pixelWidth(), c.width);
    EXPECT_EQ(written->pixelHeight(), c.height);
    // JPEG is lossy, hence a comparison within a tolerance, taken two pixels in from the corner.
    EXPECT_TRUE(near(pixelAt(written->pixels(), 2, 2), c.topLeft)) << options.dump();
  }
}

TEST_F(NXZipImageTest, JPEGQualityFollowsTheOption) {
  // The quality is part of the callback id, so the two calls do not share a result list and index
  // 0 is the right answer for each.
  auto sizeAt = [this](int quality) {
    Json results = compress({{"src", "_doc/photo.png"}, {"format", "jpg"}, {"quality", quality}},
                            "q" + std::to_string(quality));
    return results[0]["message"]["size"].get<long>();
  };
  EXPECT_LT(sizeAt(5), sizeAt(100));
}

TEST_F(NXZipImageTest, FailuresAnswerTheirCodesAndLeaveFilesAlone) {
  // A readable picture of a type that is not accepted as a source: it gives 3, whereas junk.png,
  // which cannot be decoded, gives -4.
  writeImage("anim.gif", fixtures::halvesFile(8, 8, ".gif"));
  writeText(doc() / "junk.png", "not an image");
  writeText(doc() / "existing.png", "keep me");
  // A folder with a picture's name: the path exists, yet it must be refused like a missing file.
  fs::create_directories(doc() / "folder.png");
  // The clip case has to stay the eleventh. Ids count from "bad0", and its message is looked up as
  // "bad10" after the loop.
  const struct {
    Json options;
    long code;
  } cases[] = {
      {{{"src", "_doc/photo.png"}, {"format", "gif"}}, -1},
      {{{"format", "png"}}, -1},
      {"_doc/photo.png", -1},
      {{{"src", "/etc/hostname"}}, -1},  // outside the sandbox
      {{{"src", "_doc/missing.png"}}, -4},
      {{{"src", "_doc/folder.png"}}, -4},
      {{{"src", "_doc/junk.png"}}, -4},
      {{{"src", "_doc/photo.png"}, {"dst", "_www/out.png"}}, 5},
      {{{"src", "_doc/photo.png"}, {"dst", "_doc/existing.png"}}, 1},
      {{{"src", "_doc/anim.gif"}}, 3},
      {{{"src", "_doc/photo.png"}, {"clip", {{"left", 400}}}}, 9},
  };
  int index = 0;
  for (const auto& c : cases) {
    std::string callbackId = "bad" + std::to_string(index++);
    EXPECT_EQ(errorCode(compress(c.options, callbackId)), c.code) << c.options.dump();
  }
  EXPECT_EQ(readText(doc() / "existing.png"), "keep me");
  // Failed calls give their reserved names back.
  for (const auto& entry : fs::directory_iterator(doc())) {
    // Without a dst the generated name lies in the document folder, so a leftover reservation
    // would show up here.
    EXPECT_NE(entry.path().filename().string().rfind("compressImg_", 0), 0u) << entry.path();
  }
  EXPECT_EQ(app_.results("bad10"),
            failure(9, "The left or top parameter of the clip area is wrong"));
  // The same dst gave code 1 above; overwrite is what turns the refusal into a success.
  Json overwritten = compress(
      {{"src", "_doc/photo.png"}, {"dst", "_doc/existing.png"}, {"overwrite", true}}, "again");
  EXPECT_EQ(overwritten[0]["status"], 1);
  EXPECT_NE(readText(doc() / "existing.png"), "keep me");
}

// Everything below the package: its folders and the contents of its files.
std::map<std::string, std::string> packageTree(const TestApp& app) {
  return treeOf(app.context()->appInfo()->wwwPath());
}

TEST_F(NXZipImageTest, OutputsInThePackageAreRefusedBeforeAnythingIsMade) {
  const auto before = packageTree(app_);
  // "./made/" and "made.png" are relative to the page, which lives in the package, so they are
  // refused like the _www paths.
  const Json outputs[] = {"_www/out.png", "_www/new/", "_www/new/deeper/", "./made/", "made.png"};
  int index = 0;
  for (const Json& dst : outputs) {
    std::string callbackId = "ro" + std::to_string(index++);
    EXPECT_EQ(errorCode(compress({{"src", "_doc/photo.png"}, {"dst", dst}}, callbackId)), 5) << dst;
  }
  // The folder outputs would need new directories. An unchanged tree shows that the refusal comes
  // before any of them is created.
  EXPECT_EQ(packageTree(app_), before);
}

TEST_F(NXZipImageTest, CallsStartedTogetherWithoutDstWriteTwoFiles) {
  for (const char* callbackId : {"first", "second"}) {
    // Dispatched directly, with the loop run once after both, so the second call starts before the
    // loop has had a turn to deal with the first.
    MVRPluginDispatcher::exec(app_.frame(), "Zip", "compressImage",
                              Json{{{"src", "_doc/photo.png"}}, callbackId});
  }
  app_.runUntilIdle();
  const Json first = app_.results("first");
  const Json second = app_.results("second");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  ASSERT_EQ(first[0]["status"], 1) << first.dump();
  ASSERT_EQ(second[0]["status"], 1) << second.dump();
  // Same source and no dst: with equal names, one call would replace the other's file.
  EXPECT_NE(first[0]["message"]["path"], second[0]["message"]["path"]);
  for (const Json& answer : {first, second}) {
    const std::string path = answer[0]["message"]["path"].get<std::string>().substr(7);
    // file_size throws for a missing path, so this also requires both files to be there.
    EXPECT_EQ(fs::file_size(path), answer[0]["message"]["size"]) << path;
  }
}

class NXZipImageCapTest : public NXZipImageTest {
 protected:
  // 10,000 pixels is exactly a 100 by 100 picture, the size of small.png below.
  NXZipImageCapTest() : NXZipImageTest(Json{{"imageMaxPixels", 10'000}}) {}
  // The cap is process-wide: later tests get the default back.
  ~NXZipImageCapTest() override { ImageCodec::setPixelCap(ImageCodec::kDefaultPixelCap); }
};

TEST_F(NXZipImageCapTest, ImagesOverTheSettingsPixelCapAreRefused) {
  writeImage("small.png", fixtures::halvesFile(100, 100, ".png"));
  // 400 * 300 = 120,000 pixels is over the cap and gives -4, the code of a source that cannot be
  // decoded. small.png, exactly at the cap, is still accepted.
  EXPECT_EQ(errorCode(compress({{"src", "_doc/photo.png"}}, "big")), -4);
  EXPECT_EQ(compress({{"src", "_doc/small.png"}}, "small")[0]["status"], 1);
}

}  // namespace
