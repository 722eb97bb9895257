/*
 * Measures and draws text with a fixed sentence and font size, and checks font lookup on its own.
 * Measuring tests compare line counts, truncation and size with the line height the font reports.
 * Drawing tests paint into a small canvas and scan its alpha to find where the ink landed. A limit
 * of 0 in either direction means that direction is unbounded. The expectations rely on fonts
 * installed on the machine, among them DejaVu Sans and one with Chinese glyphs.
 */
#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <cmath>
#include <string>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIFont.h"
#include "tests/platform/graphics/Canvas.h"

namespace {

using canvas::Canvas;

const std::string kSentence = "The quick brown fox jumps over the lazy dog near the river bank";

// Every style made here uses 17 points, so the line height taken from the same font in the
// wrapping test applies to each of its cases.
TextStyle styled(long lines, NSLineBreakMode mode) {
  TextStyle style;
  style.font = UIFont::systemFontOfSize(17);
  style.numberOfLines = lines;
  style.lineBreakMode = mode;
  return style;
}

TEST(TextLayout, WrapsTruncatesAndCountsLines) {
  const double line = UIFont::systemFontOfSize(17)->lineHeight();
  // With no width limit the sentence stays whole and is wider than 300, so the limit of 100 used
  // below is bound to wrap or cut it.
  const TextLayout::Measure oneLine =
      TextLayout::measure(kSentence, styled(1, NSLineBreakByTruncatingTail), {0, 0});
  EXPECT_EQ(oneLine.lines, 1);
  EXPECT_FALSE(oneLine.truncated);
  EXPECT_GT(oneLine.size.width, 300);
  EXPECT_NEAR(oneLine.size.height, line, 1);

  const struct {
    const char* name;
    TextStyle style;
    CGSize limit;
    // A minimum for text that wraps freely, as glyph widths decide where it breaks; exact once a
    // line count or the height cuts it.
    long lines;
    bool truncated;
  } cases[] = {
      {"wraps freely", styled(0, NSLineBreakByWordWrapping), {100, 0}, 5, false},
      {"tail on one line", styled(1, NSLineBreakByTruncatingTail), {100, 0}, 1, true},
      {"middle on one line", styled(1, NSLineBreakByTruncatingMiddle), {100, 0}, 1, true},
      {"two lines, the last ellipsized", styled(2, NSLineBreakByTruncatingTail), {100, 0}, 2, true},
      {"as many as the height holds",
       styled(0, NSLineBreakByTruncatingTail),
       {100, line * 2.5},
       2,
       true},
      {"word wrapping cut to lines", styled(3, NSLineBreakByWordWrapping), {100, 0}, 3, true},
      {"fits without change", styled(0, NSLineBreakByWordWrapping), {1000, 0}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout::Measure m = TextLayout::measure(kSentence, c.style, c.limit);
    EXPECT_GE(m.lines, c.lines);
    // The height case sets no line count but is truncated, so it is exact too: 2.5 line heights
    // hold two whole lines.
    if (c.truncated || c.style.numberOfLines != 0) {
      EXPECT_EQ(m.lines, c.lines);
    }
    EXPECT_EQ(m.truncated, c.truncated);
    if (c.limit.width > 0) {
      EXPECT_LE(m.size.width, c.limit.width);
    }
    // The allowance grows with the number of lines, since rounding can add up per line: 5 lines
    // may be off by 6.
    EXPECT_NEAR(m.size.height, m.lines * line, m.lines + 1.0);
  }
}

TEST(TextLayout, CharacterWrappingBreaksALongWord) {
  // One word without spaces offers no word boundary, so going past one line proves that it breaks
  // between characters.
  const std::string word(40, 'w');
  const auto byChar = TextLayout::measure(word, styled(0, NSLineBreakByCharWrapping), {60, 0});
  EXPECT_GT(byChar.lines, 3);
  EXPECT_LE(byChar.size.width, 60);
  const auto clipped = TextLayout::measure(word, styled(1, NSLineBreakByClipping), {60, 0});
  EXPECT_EQ(clipped.lines, 1);
  EXPECT_GT(clipped.size.width, 60);  // clipping measures the whole line
}

TEST(TextLayout, OddTextMeasuresWithoutHarm) {
  // Empty text has no size at all, not the height of one blank line.
  EXPECT_EQ(TextLayout::measure("", styled(0, NSLineBreakByWordWrapping), {100, 0}).size,
            CGSizeZero);
  // The zero byte is added as a character because a literal would end there. 0xff and 0xfe never
  // occur in UTF-8, and 0xe4 opens a three-byte sequence that the string cuts short.
  const std::string broken = std::string("ab\xff\xfe") + '\0' + "cd\xe4";
  const auto m = TextLayout::measure(broken, styled(1, NSLineBreakByTruncatingTail), {0, 0});
  EXPECT_EQ(m.lines, 1);
  EXPECT_GT(m.size.width, 0);
  Canvas canvas(40, 40);
  // Nothing is checked after these two draws: returning normally is the test, with bad bytes and
  // then with no context as well.
  TextLayout::drawInRect(canvas.c(), broken, styled(0, NSLineBreakByWordWrapping),
                         CGRectMake(0, 0, 40, 40));
  TextLayout::drawInRect(nullptr, broken, {}, CGRectMake(0, 0, 40, 40));
}

TEST(TextLayout, ChineseTextHasGlyphsFromTheInstalledFonts) {
  // The caller owns the new layout, hence the unref at the end.
  PangoLayout* layout = pango_layout_new(TextLayout::pangoContext());
  pango_layout_set_font_description(layout, UIFont::systemFontOfSize(17)->pangoDescription());
  pango_layout_set_text(layout, "你好，世界 Hello", -1);
  // A character that no installed font covers counts as an unknown glyph, so this fails on a
  // machine without a Chinese font.
  EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
  g_object_unref(layout);
}

// The first and last painted columns of a row band.
std::pair<int, int> inkColumns(Canvas& canvas, int width, int height) {
  // Without any ink these starting values stay, leaving last below first, so a blank canvas fails
  // the caller's first < last check.
  int first = width, last = -1;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      // Testing alpha works for any text colour, and the threshold of 100 skips faint antialiased
      // edges.
      if (canvas.at(x, y)[3] > 100) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
  }
  return {first, last};
}

TEST(TextLayout, DrawsAlignedWithinTheRectangle) {
  const struct {
    NSTextAlignment alignment;
    // The outermost columns the ink may touch. The three ranges do not overlap, so text drawn with
    // the wrong alignment falls outside its own.
    int minFirst, maxLast;
  } cases[] = {
      {NSTextAlignmentLeft, 0, 60},
      {NSTextAlignmentCenter, 70, 130},
      {NSTextAlignmentRight, 140, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alignment);
    Canvas canvas(200, 30);
    TextStyle style = styled(1, NSLineBreakByTruncatingTail);
    style.alignment = c.alignment;
    style.centeredVertically = true;
    TextLayout::drawInRect(canvas.c(), "HHH", style, CGRectMake(0, 0, 200, 30));
    const auto [first, last] = inkColumns(canvas, 200, 30);
    EXPECT_GE(first, c.minFirst);
    EXPECT_LE(last, c.maxLast);
    EXPECT_LT(first, last);
  }
}

TEST(UIFont, FindsInstalledFamiliesAndFaces) {
  // An unknown family gives null and not a substitute font.
  EXPECT_EQ(UIFont::fontWithName_size("No Such Family", 12), nullptr);
  // The family is found whatever its case and the suffix picks the face. The family name then
  // reads as installed, while the font name keeps the spelling that was asked for.
  auto bold = UIFont::fontWithName_size("dejavu sans-Bold", 12);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->familyName(), "DejaVu Sans");
  EXPECT_TRUE(bold->isBold());
  EXPECT_EQ(bold->fontName(), "dejavu sans-Bold");
  auto font = UIFont::systemFontOfSize(20);
  EXPECT_GT(font->lineHeight(), 20);
  EXPECT_GT(font->ascender(), 0);
  EXPECT_LT(font->descender(), 0);
  // Sizes that are negative or not a number become 1.
  EXPECT_EQ(UIFont::systemFontOfSize(-3)->pointSize(), 1);
  EXPECT_EQ(UIFont::systemFontOfSize(std::nan(""))->pointSize(), 1);
  EXPECT_TRUE(font->fontWithSize(20)->isEqual(font));
  // Both are 12 points, so the extra width comes from the face and not from the size.
  EXPECT_GT(TextLayout::measure("Hello", {bold}, {0, 0}).size.width,
            TextLayout::measure("Hello", {UIFont::systemFontOfSize(12)}, {0, 0}).size.width);
}

}  // namespace
