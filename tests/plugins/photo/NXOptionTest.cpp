/*
 * Checks how the options a page passes as JSON become gallery and camera option objects, including
 * defaults, conversions and rejected values. Most tests are tables: a row pairs some JSON with a
 * check or an expected result, and one loop builds a new option for each row, so rows do not
 * affect each other. The two kinds of option treat some equal input differently, so an expectation
 * from one table cannot simply be carried over to the other. The last test covers the limits on
 * crop sizes.
 */
#include <gtest/gtest.h>

#include "platform/graphics/ImageCodec.h"
#include "plugins/photo/NXCameraOption.h"
#include "plugins/photo/NXGalleryOption.h"

namespace {

using Json = nlohmann::ordered_json;
const CGRect kStaff{{0, 0}, {400, 800}};

Ref<NXGalleryOption> gallery(const Json& options) {
  return NXGalleryOption::optionWithJSON_withStaffRect(options, kStaff);
}

// An empty dictionary and a value that is no dictionary are not the same. The first gets the full
// defaults, such as a maximum of 9 and a save path; the second leaves the path unset and the
// maximum at 0. compressMode is 2 in both.
TEST(NXOptionTest, GalleryDefaultsForAnEmptyDictionaryAndForOtherValues) {
  auto empty = gallery(Json::object());
  EXPECT_EQ(empty->savePath, "_doc/gallery_temp/");
  EXPECT_EQ(empty->maximum, 9);
  EXPECT_EQ(empty->filters, 1);
  EXPECT_EQ(empty->compressMode, 2);
  EXPECT_TRUE(empty->editable);
  EXPECT_TRUE(empty->resize);
  EXPECT_EQ(empty->quality, 80);
  EXPECT_FALSE(empty->multiple);
  EXPECT_FALSE(empty->rectValid);

  auto text = gallery("options");
  EXPECT_FALSE(text->savePath.has_value());
  EXPECT_EQ(text->maximum, 0);
  EXPECT_EQ(text->compressMode, 2);
}

TEST(NXOptionTest, GalleryKeys) {
  struct Case {
    Json options;
    std::function<void(const NXGalleryOption&)> check;
  };
  // Each row sets only the keys it is about. sizeType gives 1 for original alone, 0 for compressed
  // alone and 2 for both; entries that are not strings, such as the 3, are skipped. Filter words
  // match in any case, so "NONE" gives 0 and "Video" gives 2.
  const Case cases[] = {
      {{{"crop", {{"width", 300}, {"height", 200}, {"quality", 0}}}},
       [](const NXGalleryOption& o) {
         EXPECT_EQ(o.cropWidth, 300);
         EXPECT_EQ(o.cropHeight, 200);
         // Zero counts as not given and falls back to 80, while other values are brought into 1 to
         // 100: 250 becomes 100 and -3 becomes 1.
         EXPECT_EQ(o.quality, 80);
         EXPECT_TRUE(o.crop.is_object());
       }},
      {{{"crop", {{"width", "64"}, {"height", 2.9}, {"quality", 55.9}, {"resize", false}}}},
       [](const NXGalleryOption& o) {
         // Crop sizes accept numeric text, and fractions are cut off, not rounded: 2.9 gives 2 and
         // 55.9 gives 55. maximum also cuts 3.7 to 3 but ignores the text "4" and stays at 9.
         EXPECT_EQ(o.cropWidth, 64);
         EXPECT_EQ(o.cropHeight, 2);
         EXPECT_EQ(o.quality, 55);
         EXPECT_FALSE(o.resize);
       }},
      {{{"crop", {{"quality", 250}}}}, [](const NXGalleryOption& o) { EXPECT_EQ(o.quality, 100); }},
      {{{"crop", {{"quality", -3}}}}, [](const NXGalleryOption& o) { EXPECT_EQ(o.quality, 1); }},
      {{{"sizeType", {"original"}}},
       [](const NXGalleryOption& o) { EXPECT_EQ(o.compressMode, 1); }},
      {{{"sizeType", {"compressed", 3}}},
       [](const NXGalleryOption& o) { EXPECT_EQ(o.compressMode, 0); }},
      {{{"sizeType", {"original", "compressed"}}},
       [](const NXGalleryOption& o) { EXPECT_EQ(o.compressMode, 2); }},
      {{{"multiple", "true"}}, [](const NXGalleryOption& o) { EXPECT_FALSE(o.multiple); }},
      {{{"multiple", true}, {"filename", "_doc/pick/a.jpg"}},
       [](const NXGalleryOption& o) {
         EXPECT_TRUE(o.multiple);
         // With multiple selection the file name is dropped and its directory kept, since one name
         // cannot serve several pictures. A path that already ends in a slash stays as it is, and
         // an empty one gives the default directory.
         EXPECT_EQ(o.savePath, "_doc/pick/");
       }},
      {{{"multiple", 1}, {"filename", "_doc/pick/"}},
       [](const NXGalleryOption& o) { EXPECT_EQ(o.savePath, "_doc/pick/"); }},
      {{{"filename", ""}},
       [](const NXGalleryOption& o) { EXPECT_EQ(o.savePath, "_doc/gallery_temp/"); }},
      {{{"selected", {"a", 3, "b"}}},
       [](const NXGalleryOption& o) {
         EXPECT_EQ(o.selected, (std::vector<std::string>{"a", "b"}));
       }},
      {{{"maximum", 3.7}}, [](const NXGalleryOption& o) { EXPECT_EQ(o.maximum, 3); }},
      {{{"maximum", "4"}}, [](const NXGalleryOption& o) { EXPECT_EQ(o.maximum, 9); }},
      {{{"filter", "NONE"}}, [](const NXGalleryOption& o) { EXPECT_EQ(o.filters, 0); }},
      {{{"filter", "Video"}}, [](const NXGalleryOption& o) { EXPECT_EQ(o.filters, 2); }},
      {{{"filter", "image"}}, [](const NXGalleryOption& o) { EXPECT_EQ(o.filters, 1); }},
      {{{"animation", "false"}, {"editable", 0}, {"permissionAlert", "yes"}, {"confirmText", 5}},
       [](const NXGalleryOption& o) {
         // These switches also take text and numbers: "false" and 0 turn them off and "yes" turns
         // one on. multiple differs, as the text "true" leaves it false.
         EXPECT_FALSE(o.animation);
         EXPECT_FALSE(o.editable);
         EXPECT_TRUE(o.permissionAlert);
         EXPECT_FALSE(o.confirmText.has_value());
       }},
      {{{"left", 10}, {"top", "50%"}, {"width", "bad"}},
       [](const NXGalleryOption& o) {
         // One unreadable value voids the whole rectangle, so the usable left and top are not kept
         // either.
         EXPECT_FALSE(o.rectValid);
         EXPECT_EQ(o.rect, CGRect{});
       }},
  };
  for (const Case& c : cases) {
    // The checks are lambdas that do not know their row, so the trace puts the JSON into the
    // failure message.
    SCOPED_TRACE(c.options.dump());
    // The temporary reference lives until the end of this full expression, so the option outlasts
    // the check that uses it.
    c.check(*gallery(c.options));
  }
}

TEST(NXOptionTest, CameraKeys) {
  struct Case {
    Json options;
    std::function<void(const NXCameraOption&)> check;
  };
  // A resolution must be written with an asterisk: "640*480" gives 3, while "640x480" is not
  // recognized and keeps the default 4. index counts from 1 and cameraDevice from 0, so 2 or "2"
  // becomes 1. With both size types the camera gives 1, where the gallery gives 2.
  const Case cases[] = {
      {Json::object(),
       [](const NXCameraOption& o) {
         EXPECT_EQ(o.resolution, 4);
         EXPECT_EQ(o.encodingType, 1);
         EXPECT_EQ(o.compressMode, 1);
         EXPECT_TRUE(o.videoCompress);
         EXPECT_FALSE(o.savePath.has_value());
       }},
      {{{"resolution", "640*480"}}, [](const NXCameraOption& o) { EXPECT_EQ(o.resolution, 3); }},
      {{{"resolution", "640x480"}}, [](const NXCameraOption& o) { EXPECT_EQ(o.resolution, 4); }},
      {{{"resolution", "low"}}, [](const NXCameraOption& o) { EXPECT_EQ(o.resolution, 2); }},
      {{{"index", "2"}}, [](const NXCameraOption& o) { EXPECT_EQ(o.cameraDevice, 1); }},
      {{{"index", 2}}, [](const NXCameraOption& o) { EXPECT_EQ(o.cameraDevice, 1); }},
      {{{"index", 1}}, [](const NXCameraOption& o) { EXPECT_EQ(o.cameraDevice, 0); }},
      {{{"sizeType", {"original", "compressed"}}},
       [](const NXCameraOption& o) { EXPECT_EQ(o.compressMode, 1); }},
      {{{"sizeType", {"compressed"}}},
       [](const NXCameraOption& o) { EXPECT_EQ(o.compressMode, 0); }},
      {{{"format", "png"}, {"filename", ""}, {"videoMaximumDuration", 12.5}},
       [](const NXCameraOption& o) {
         EXPECT_EQ(o.encodingType, 0);
         // An empty name is kept as an empty string, distinct from the unset path of the first
         // row; the gallery replaces it with its default.
         EXPECT_EQ(o.savePath, "");
         EXPECT_FLOAT_EQ(o.videoMaximumDuration, 12.5f);
       }},
      {{{"popover", {{"left", 10}, {"top", 20}, {"width", 300}, {"height", 400}}}},
       [](const NXCameraOption& o) {
         // All four sides must be numbers. In the next row the text "10" for left is enough to
         // make the rectangle invalid.
         EXPECT_TRUE(o.rectValid);
         EXPECT_EQ(o.rect, (CGRect{{10, 20}, {300, 400}}));
       }},
      {{{"popover", {{"left", "10"}, {"top", 20}, {"width", 300}, {"height", 400}}}},
       [](const NXCameraOption& o) { EXPECT_FALSE(o.rectValid); }},
      {{{"videoMaximumDuration", 1e300}},
       [](const NXCameraOption& o) { EXPECT_EQ(o.videoMaximumDuration, 0.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.dump());
    c.check(*NXCameraOption::optionWithJSON(c.options));
  }
  // A null value gets the same default resolution as an empty dictionary.
  EXPECT_EQ(NXCameraOption::optionWithJSON(nullptr)->resolution, 4);
}

TEST(NXOptionTest, CropSizesBeyondTheLimitsAreInvalid) {
  struct Case {
    Json crop;
    long maxSide;
    bool valid;
  };
  // The side limit is inclusive: 8192 passes and 8193 does not, and either side can fail. 10000 by
  // 10001 keeps within the side limit of 20000 but has 100010000 pixels. A width of 0 means no
  // crop, so the height is not checked. 1e30 does not fit an integer and must be refused, not end
  // up as 0 and pass as no crop.
  const Case cases[] = {
      {{{"width", 8192}, {"height", 100}}, 8192, true},
      {{{"width", 8193}, {"height", 100}}, 8192, false},
      {{{"width", 300}, {"height", 301}}, 300, false},
      {{{"width", 10000}, {"height", 10001}}, 20000, false},  // above the pixel cap
      {{{"width", 0}, {"height", 99999}}, 8192, true},        // no crop
      {{{"width", 1e30}, {"height", 100}}, 8192, false},
  };
  for (const Case& c : cases) {
    auto option = gallery({{"crop", c.crop}});
    EXPECT_EQ(option->isCropValidWithMaxSide(c.maxSide), c.valid) << c.crop.dump();
  }
  // Only a real number replaces the default of 8192; the text "4096" is ignored, unlike the
  // numeric text accepted for crop sizes.
  EXPECT_EQ(NXBaseOption::cropMaxSideOf(Json::object()), 8192);
  EXPECT_EQ(NXBaseOption::cropMaxSideOf({{"cropMaxSide", 4096}}), 4096);
  EXPECT_EQ(NXBaseOption::cropMaxSideOf({{"cropMaxSide", "4096"}}), 8192);
}

}  // namespace
