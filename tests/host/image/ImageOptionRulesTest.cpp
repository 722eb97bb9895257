/*
 * Pins down how loosely typed JSON options become the numbers used for processing an image:
 * lengths, output format, quality, rotation, scaled size and clip rectangle. The tests are tables
 * of input and expected result, traced by the JSON text so that a failing row can be found. They
 * mostly cover fallbacks, since a missing, mistyped or out-of-range option usually yields a
 * default instead of an error. The size and clip rules accept the same pixel and percentage forms
 * as the measurement parser.
 */
#include <gtest/gtest.h>

#include "host/image/ImageOptionRules.h"
#include "host/image/KJMeasurement.h"

namespace {

using json = nlohmann::ordered_json;
using Rules = ImageOptionRules;

TEST(KJMeasurement, ParsesNumbersPixelsAndPercentages) {
  struct Case {
    json value;
    int unit;
    double length;
  };
  const Case cases[] = {
      {200, KJMeasurementPixels, 200},     {12.5, KJMeasurementPixels, 12.5},
      {"200", KJMeasurementPixels, 200},   {" 200px ", KJMeasurementPixels, 200},
      {"200PX", KJMeasurementPixels, 200}, {"-10", KJMeasurementPixels, -10},
      {"50%", KJMeasurementPercent, 200},  {"12.5 %", KJMeasurementPercent, 50},
      {"", KJMeasurementInvalid, -1},      {"px", KJMeasurementInvalid, -1},
      {"20em", KJMeasurementInvalid, -1},  {"12abc", KJMeasurementInvalid, -1},
      {"1e999", KJMeasurementInvalid, -1}, {true, KJMeasurementInvalid, -1},
      {json(), KJMeasurementInvalid, -1},  {json::array({1}), KJMeasurementInvalid, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // The starting value of -1 shows that an invalid measurement leaves the output alone.
    // Percentages are taken of the 400 passed in, so 12.5 % gives 50.
    double length = -1;
    EXPECT_EQ(KJ_Parse_GetMeasurement(c.value, &length, 400), c.unit);
    EXPECT_DOUBLE_EQ(length, c.length);
  }
  // Without a place to store the length, even a good number is reported as invalid.
  EXPECT_EQ(KJ_Parse_GetMeasurement(10, nullptr, 400), KJMeasurementInvalid);
}

TEST(ImageOptionRules, FormatFromTheOptionThenTheSourceExtension) {
  struct Case {
    json format;
    const char* source;
    bool accepted;
    int parsed;
  };
  const Case cases[] = {
      {"png", "/a/b.jpg", true, Rules::kFormatPNG},
      {"JPG", "/a/b.png", true, Rules::kFormatJPEG},
      {"Jpeg", "/a/b.png", true, Rules::kFormatJPEG},
      {"gif", "/a/b.png", false, Rules::kFormatPNG},
      {json(), "/a/b.PNG", true, Rules::kFormatPNG},
      {json(), "/a/b.jpeg", true, Rules::kFormatJPEG},
      {json(), "/a/b.gif", true, Rules::kFormatJPEG},
      {json(), "/a/noext", true, Rules::kFormatJPEG},
      {7, "/a/b.png", true, Rules::kFormatPNG},
  };
  // Acceptance and parsing are separate: gif is not accepted, yet parseFormat() still falls back
  // to the source extension and answers PNG. A value that is not a string, such as 7, counts as no
  // option, and an unknown or absent extension means JPEG.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.dump() + " " + c.source);
    EXPECT_EQ(Rules::isAcceptedFormat(c.format), c.accepted);
    EXPECT_EQ(Rules::parseFormat(c.format, c.source), c.parsed);
  }
}

TEST(ImageOptionRules, QualityIsAnIntegerPercentageWithinBounds) {
  const std::pair<json, double> cases[] = {
      {json(), 0.5}, {80, 0.8}, {"80", 0.8},  {80.9, 0.8}, {" 75abc", 0.75}, {150, 1.0},
      {-20, 0.001},  {0, 0.0},  {"abc", 0.0}, {true, 0.5}, {1e300, 1.0},     {-1e300, 0.001},
  };
  // The fraction is dropped before dividing, so 80.9 gives 0.8, and leading digits are enough, so
  // 75abc gives 0.75. Above 100 the result is 1.0 and below zero it is 0.001, while zero itself
  // stays 0. Text without a number also gives 0, but null and booleans give the default of 0.5.
  for (const auto& [value, quality] : cases) {
    SCOPED_TRACE(value.dump());
    EXPECT_DOUBLE_EQ(Rules::parseQuality(value), quality);
  }
}

TEST(ImageOptionRules, RotateKeepsOnlyQuarterTurns) {
  const std::pair<json, int> cases[] = {
      {90, 90}, {"180", 180}, {270.4, 270}, {45, 0},    {360, 0},
      {-90, 0}, {"abc", 0},   {json(), 0},  {false, 0},
  };
  // Angles are cut to whole degrees, so 270.4 passes as 270, but they are not wrapped: 360 and -90
  // both become 0.
  for (const auto& [value, degrees] : cases) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(Rules::parseRotate(value), degrees);
  }
}

TEST(ImageOptionRules, ScaleSizeFromWidthHeightOrPercent) {
  const CGSize image{400, 300};
  struct Case {
    json w, h;
    CGSize size;
  };
  const Case cases[] = {
      {200, json(), {200, 150}}, {"50%", json(), {200, 150}}, {json(), 150, {200, 150}},
      {100, 100, {100, 100}},    {json(), json(), image},     {"bad", "bad", image},
      {0, json(), {400, 300}},   {-5, 60, {400, 60}},         {"200px", "25%", {200, 75}},
  };
  // One side alone sets the other in proportion: 200 of 400 by 300 gives 150. A side that is given
  // but not above zero takes the image's own length instead, so -5 by 60 gives 400 by 60 and not
  // the proportional 80 by 60.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w.dump() + " " + c.h.dump());
    EXPECT_EQ(Rules::parseScaleSize(c.w, c.h, image), c.size);
  }
}

TEST(ImageOptionRules, ClipOriginMustLieInsideTheRotatedImage) {
  const CGSize rotated{100, 100};
  struct Case {
    json clip;
    bool valid;
    CGRect rect;
  };
  const Case cases[] = {
      {json(), true, CGRectMake(0, 0, 100, 100)},
      {{{"left", 10}, {"top", 10}}, true, CGRectMake(10, 10, 90, 90)},
      {{{"left", "10%"}, {"top", 20}, {"width", 30}, {"height", 40}},
       true,
       CGRectMake(10, 20, 30, 40)},
      // Beyond what is left: the remaining area.
      {{{"left", 50}, {"top", 50}, {"width", 80}, {"height", 80}},
       true,
       CGRectMake(50, 50, 50, 50)},
      // One side alone keeps the image's proportion and may reach past its far edge.
      {{{"left", 0}, {"top", 50}, {"width", 100}}, true, CGRectMake(0, 50, 100, 100)},
      {{{"left", "x"}, {"top", "y"}}, true, CGRectMake(0, 0, 100, 100)},
      {{{"left", 100}}, false, CGRectMake(0, 0, 100, 100)},
      {{{"top", -1}}, false, CGRectMake(0, 0, 100, 100)},
  };
  // Offsets that cannot be parsed count as 0. An offset equal to the image's side is already
  // outside, so left 100 of 100 is invalid, and the rectangle then covers the whole image.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip.dump());
    Rules::Clip clip = Rules::parseClip(c.clip, rotated);
    EXPECT_EQ(clip.valid, c.valid);
    EXPECT_EQ(clip.rect, c.rect);
  }
}

}  // namespace
