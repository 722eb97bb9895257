/*
 * Draws through a native view and checks the rendered pixels, along with the rich text markup and
 * the page rectangles that drawing depends on. Each drawing call adds an item to the view's list,
 * and a snapshot renders the items in order over the background. Tests therefore sample points
 * where a wrong order, size or colour would show. Items with a draw id can be replaced or removed
 * later.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/NXNVRichText.h"
#include "host/NXNativeView.h"
#include "platform/objc/NSString.h"
#include "platform/uikit/UIViewRenderer.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

using Json = nlohmann::ordered_json;
using fixtures::pixelAt;
using fixtures::Rgb;

constexpr Rgb kWhite{255, 255, 255};

Json box(double left, double top, double width, double height) {
  return {{"left", left}, {"top", top}, {"width", width}, {"height", height}};
}

// Supplies a white view of 200 by 100 points; the percentages and sample points in the tests are
// worked out from that size.
class NativeViewDrawingTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    view_ = objc_new<NXNativeView>();
    view_->initWithFrame(CGRect{{0, 0}, {200, 100}});
    view_->setBackgroundColor(UIColor::whiteColor());
  }
  // Renders at scale 1, so a point in the view is a pixel in the image.
  VipsImageRef snapshot() { return UIViewRenderer::imageOfView(view_, 1)->pixels(); }
  // Pixels of the snapshot inside the box that are clearly not white (read from memory at
  // once: a point read per pixel is slow).
  int darkPixels(int left, int top, int width, int height) {
    VipsImageRef image = snapshot();
    size_t length = 0;
    // The call returns a newly allocated buffer that belongs to the caller, hence the g_free
    // below.
    auto* bytes = static_cast<unsigned char*>(vips_image_write_to_memory(image.get(), &length));
    const int bands = vips_image_get_bands(image.get());
    const int stride = vips_image_get_width(image.get()) * bands;
    int dark = 0;
    for (int y = top; y < top + height; ++y) {
      // Only the first band of a pixel is compared, which is enough for dark text on white. The
      // comparison adds 1 for a dark pixel and 0 otherwise.
      for (int x = left; x < left + width; ++x) dark += bytes[y * stride + x * bands] < 128;
    }
    g_free(bytes);
    return dark;
  }

  Ref<NXNativeView> view_;
};

TEST_F(NativeViewDrawingTest, RectanglesFillTheirBoxInOrderAndFollowTheViewsSize) {
  view_->drawRect_fillColor_DrawID(box(10, 10, 50, 50), "#FF0000", std::nullopt);
  // In a view 200 wide, 50% and 25% put this box at x from 100 to 150. With a border of 4, x = 101
  // is green, 125 is blue and 155 is outside.
  view_->drawRect_fillColor_DrawID(
      {{"left", "50%"}, {"top", "0px"}, {"width", "25%"}, {"height", "100%"}},
      {{"color", "#0000FF"}, {"borderColor", "#00FF00"}, {"borderWidth", 4}}, "b");
  view_->drawRect_fillColor_DrawID(box(40, 40, 10, 10), "no colour", std::nullopt);
  VipsImageRef image = snapshot();
  EXPECT_EQ(pixelAt(image, 35, 35), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixelAt(image, 45, 45), (Rgb{255, 0, 0})) << "an unknown colour fills nothing";
  EXPECT_EQ(pixelAt(image, 125, 50), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixelAt(image, 101, 50), (Rgb{0, 255, 0})) << "the border lies inside the box";
  EXPECT_EQ(pixelAt(image, 155, 50), kWhite);

  view_->setFrame(CGRect{{0, 0}, {400, 100}});
  // The sides are worked out again when drawing: at a width of 400 the box covers x from 200 to
  // 300, so 250 is now inside.
  EXPECT_EQ(pixelAt(snapshot(), 250, 50), (Rgb{0, 0, 255})) << "percent of the new width";
}

TEST_F(NativeViewDrawingTest, DrawIdsReplaceClearResetAndRestore) {
  view_->drawRect_fillColor_DrawID(box(0, 0, 20, 20), "#FF0000", "a");
  view_->drawRect_fillColor_DrawID(box(30, 0, 20, 20), "#00FF00", "b");
  view_->drawRect_fillColor_DrawID(box(0, 0, 20, 20), "#0000FF", "a");
  ASSERT_EQ(view_->drawItems().size(), 2u) << "a draw id in use takes the old item's place";
  // The new item sits at index 0, where the first "a" was, so the drawing order is kept.
  EXPECT_EQ(view_->drawItems()[0], view_->getDrawByID("a"));
  EXPECT_EQ(pixelAt(snapshot(), 10, 10), (Rgb{0, 0, 255}));
  EXPECT_EQ(view_->getDrawByID("none"), nullptr);

  // The rectangle covers the whole view, but with an id only that item is removed. Item "a"
  // survives, as its blue shows after the restore below.
  view_->clearRect_DrawID(box(0, 0, 200, 100), "b");
  EXPECT_EQ(view_->getDrawByID("b"), nullptr);
  EXPECT_EQ(pixelAt(snapshot(), 40, 10), kWhite);

  view_->resetDraw();
  EXPECT_TRUE(view_->drawItems().empty());
  EXPECT_EQ(pixelAt(snapshot(), 10, 10), kWhite);
  // Brings back the list that resetDraw put aside, not just an empty drawing.
  view_->restore();
  EXPECT_EQ(pixelAt(snapshot(), 10, 10), (Rgb{0, 0, 255})) << "the items of the last reset";
  EXPECT_EQ(view_->contentView(), view_);
}

TEST_F(NativeViewDrawingTest, ClearingARectangleErasesEarlierItemsButNotTheBackground) {
  // A green background tells an erased area apart from one painted white.
  view_->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0, 1, 0, 1));
  view_->drawRect_fillColor_DrawID(box(0, 0, 100, 100), "#FF0000", std::nullopt);
  // The erasure takes its place in the drawing order: it removes the left half of the red box
  // drawn before it and leaves the blue box drawn after it alone.
  view_->clearRect_DrawID(box(0, 0, 50, 100), std::nullopt);
  view_->drawRect_fillColor_DrawID(box(0, 0, 10, 10), "#0000FF", std::nullopt);
  VipsImageRef image = snapshot();
  EXPECT_EQ(pixelAt(image, 30, 50), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixelAt(image, 70, 50), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixelAt(image, 5, 5), (Rgb{0, 0, 255})) << "items after the erasure still show";
}

TEST_F(NativeViewDrawingTest, TextDarkensItsBoxOnlyAndRichTextUsesItsTags) {
  view_->drawText_isRichText_inRect_textStyles_DrawID("Hello", false, box(10, 10, 100, 30),
                                                      {{"size", "20px"}}, "t");
  EXPECT_GT(darkPixels(10, 10, 100, 30), 20);
  // The right strip and the lower half lie outside the text's box, so any dark pixel there would
  // be text that spilled over.
  EXPECT_EQ(darkPixels(110, 0, 90, 100) + darkPixels(0, 50, 200, 50), 0);

  view_->resetDraw();
  // White letters on a white view leave no dark pixels, so a count of zero shows that the tag's
  // colour was used.
  view_->drawText_isRichText_inRect_textStyles_DrawID("<font color=\"#FFFFFF\">Hello</font>", true,
                                                      box(10, 10, 100, 30), {{"size", 20}}, "t");
  EXPECT_EQ(darkPixels(10, 10, 100, 30), 0) << "the font colour of the rich text wins";
  // The same id replaces the previous text, and the dark pixels now come from the default colour.
  view_->drawText_isRichText_inRect_textStyles_DrawID("<font color=\"#FFFFFF\">Hello</font>", false,
                                                      box(10, 10, 100, 30), {{"size", 20}}, "t");
  EXPECT_GT(darkPixels(10, 10, 100, 30), 20) << "plain text shows its tags as text";
}

TEST(NXNVRichTextTest, OnlyTheTagSetBecomesMarkup) {
  // Supported tags are lowercased and an open one is closed at the end. A closing tag that doesn't
  // match the innermost open tag is escaped as text, as is any unsupported tag. A font size is
  // multiplied by 1024, so 12 becomes 12288, and #f00 is widened to #ff0000ff with full alpha. An
  // unusable colour or size is dropped while the span stays, but a backslash or an angle bracket
  // in a value turns the whole tag into text.
  const std::pair<const char*, const char*> cases[] = {
      {"plain & <i>it</i>", "plain &amp; <i>it</i>"},
      {"<B>x</b><br/>y<BR>", "<b>x</b>\ny\n"},
      {"<u><s>x</s></u>", "<u><s>x</s></u>"},
      {"<b>open", "<b>open</b>"},
      {"<b><i>x</b></i>", "<b><i>x&lt;/b&gt;</i></b>"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"<span foreground=\"red\">x</span>",
       "&lt;span foreground=&quot;red&quot;&gt;x&lt;/span&gt;"},
      {"<font color=\"#f00\" size=\"12\">x</font>",
       "<span foreground=\"#ff0000ff\" size=\"12288\">x</span>"},
      {"<font color=\"nope\" size=\"-3\">x</font>", "<span>x</span>"},
      {"<font color=\"\\\" weight=bold\">x</font>",
       "&lt;font color=&quot;\\&quot; weight=bold&quot;&gt;x&lt;/font&gt;"},
      {"<font color=\"a>b\">x</font>", "&lt;font color=&quot;a&gt;b&quot;&gt;x&lt;/font&gt;"},
      {"<b/>x<", "&lt;b/&gt;x&lt;"},
  };
  for (const auto& [text, markup] : cases) {
    EXPECT_EQ(NXNVRichText::markupFromRichText(text), markup) << text;
  }
}

class NativeViewImageTest : public NativeViewDrawingTest {
 protected:
  // Writes a 40 by 20 picture with a red left half and a blue right half, so a sampled colour
  // tells which part of the source was drawn. The stream is a temporary and closes before the path
  // is returned.
  std::string writeHalves() {
    const auto path = std::filesystem::temp_directory_path() / "nv-drawing-halves.png";
    const ImageBytes bytes = fixtures::halvesFile(40, 20, ".png");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
};

TEST_F(NativeViewImageTest, ImagesFromPathsOrPicturesAndSpritesCutTheSource) {
  const std::string path = writeHalves();
  view_->drawImage_clipRect_inRect_DrawID(NSString::make(path), nullptr, box(0, 0, 40, 20), "i");
  // 50% of the source's width of 40 is 20, so the cut is its right half. Stretched to 40 by 40 at
  // x = 50, it is blue from its left edge on, which the sample at x = 52 checks.
  view_->drawImage_clipRect_inRect_DrawID(
      NSString::make(path), {{"left", "50%"}, {"top", 0}, {"width", 20}, {"height", 20}},
      box(50, 0, 40, 40), std::nullopt);
  // Scaled to twice its size, the picture changes colour at x = 140, between the samples at 110
  // and 170.
  view_->drawImage_clipRect_inRect_DrawID(UIImage::imageWithContentsOfFile(path), nullptr,
                                          box(100, 0, 80, 40), std::nullopt);
  view_->drawImage_clipRect_inRect_DrawID(NSString::make(path + ".missing"), nullptr,
                                          box(0, 50, 40, 40), "gone");
  // A null source must be accepted without stopping the items around it from being drawn.
  view_->drawImage_clipRect_inRect_DrawID(nullptr, nullptr, box(50, 50, 40, 40), std::nullopt);
  VipsImageRef image = snapshot();
  EXPECT_EQ(pixelAt(image, 5, 10), fixtures::kRed);
  EXPECT_EQ(pixelAt(image, 35, 10), fixtures::kBlue);
  EXPECT_EQ(pixelAt(image, 52, 5), fixtures::kBlue) << "the sprite's right half only";
  EXPECT_EQ(pixelAt(image, 88, 38), fixtures::kBlue);
  EXPECT_EQ(pixelAt(image, 110, 20), fixtures::kRed);
  EXPECT_EQ(pixelAt(image, 170, 20), fixtures::kBlue);
  EXPECT_EQ(pixelAt(image, 20, 70), kWhite);
  ASSERT_NE(view_->getDrawByID("gone"), nullptr) << "kept, drawing nothing";
  EXPECT_EQ(view_->getDrawByID("gone")->imageSource(), nullptr);
  // The file goes only after the snapshot, since the views are given its path.
  std::filesystem::remove(path);
}

TEST(NativeViewRectTest, PageRectanglesInPointsPixelsAndPercent) {
  std::string error;
  // Percentages refer to the matching side: 50% of the height 100 is 50 for the top, and 25% of
  // the width 200 is 50. Numbers with "px" and bare numbers are both taken as they stand.
  const CGRect rect = NXNativeView::getValueFromJSRect_withReferenceSize_error(
      {{"left", "10px"}, {"top", "50%"}, {"width", "25%"}, {"height", 8}}, CGSize{200, 100},
      &error);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(rect, (CGRect{{10, 50}, {50, 8}}));
  EXPECT_EQ(NXNativeView::getValueFromJSRect_withReferenceSize_error(Json::object(),
                                                                     CGSize{200, 100}, &error),
            (CGRect{{0, 0}, {200, 100}}))
      << "no sides fill the reference";
  // A rectangle must be an object; any text in its place, even a valid length, is reported through
  // the error string.
  NXNativeView::getValueFromJSRect_withReferenceSize_error("10px", CGSize{200, 100}, &error);
  EXPECT_FALSE(error.empty());
}

}  // namespace
