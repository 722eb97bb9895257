/*
 * Checks that colours follow the light or dark appearance, clamp their components, and convert to
 * and from CSS text. The appearance is one setting shared by all colours, so the test that changes
 * it holds a guard that puts it back. The CSS test reads text into colours, compares components,
 * and then writes colours out again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIColorCSS.h"

namespace {

// Restores light when the scope ends, however the test leaves it, so that dark does not carry over
// into later tests.
class AppearanceGuard {
 public:
  ~AppearanceGuard() { UIColor::setCurrentUserInterfaceStyle(UIUserInterfaceStyleLight); }
};

TEST(UIColor, DynamicColoursFollowTheAppearance) {
  AppearanceGuard guard;
  auto label = UIColor::labelColor();
  EXPECT_TRUE(label->isDynamic());
  EXPECT_EQ(label->red(), 0);
  UIColor::setCurrentUserInterfaceStyle(UIUserInterfaceStyleDark);
  // The same object now answers differently: components are worked out when read, not when the
  // colour is made.
  EXPECT_EQ(label->red(), 1);
  auto faded = label->colorWithAlphaComponent(0.5);
  EXPECT_EQ(faded->red(), 1);
  EXPECT_EQ(faded->alpha(), 0.5);
  // The style passed in wins over the current one, so this gives black although dark is still set.
  EXPECT_TRUE(label->resolvedColorWithUserInterfaceStyle(UIUserInterfaceStyleLight)
                  ->isEqual(UIColor::blackColor()));

  // A provider that answers nothing, or another dynamic colour, reads as clear.
  auto empty = UIColor::colorWithDynamicProvider([](UIUserInterfaceStyle) { return nullptr; });
  auto nested = UIColor::colorWithDynamicProvider(
      [label](UIUserInterfaceStyle) -> Ref<UIColor> { return label; });
  EXPECT_EQ(empty->alpha(), 0);
  EXPECT_EQ(nested->alpha(), 0);
  EXPECT_FALSE(UIColor::colorWithDynamicProvider(nullptr)->isDynamic());
}

TEST(UIColor, ComponentsAreClamped) {
  // 2 is cut to 1, while -1 and a component that is not a number both become 0.
  auto color = UIColor::colorWithRed_green_blue_alpha(2, -1, std::nan(""), 0.5);
  EXPECT_EQ(color->red(), 1);
  EXPECT_EQ(color->green(), 0);
  EXPECT_EQ(color->blue(), 0);
  EXPECT_TRUE(color->isEqual(UIColor::colorWithRed_green_blue_alpha(1, 0, 0, 0.5)));
}

TEST(UIColorCSS, ReadsAndWritesTheCSSForms) {
  // Outer spaces and either letter case are accepted. The last hex pair is alpha, 0x80 = 128 of
  // 255, and decimal components are divided by 255, so 51 gives 0.2.
  const struct {
    const char* css;
    double red, green, blue, alpha;
  } good[] = {
      {"#f00", 1, 0, 0, 1},
      {" #FF000080 ", 1, 0, 0, 128 / 255.0},
      {"rgb(0, 51, 255)", 0, 0.2, 1, 1},
      {"RGBA(255,255,255,0.25)", 1, 1, 1, 0.25},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(c.css);
    auto color = UIColorCSS::colorWithCSS(c.css);
    ASSERT_TRUE(color);
    EXPECT_NEAR(color->red(), c.red, 1e-9);
    EXPECT_NEAR(color->green(), c.green, 1e-9);
    EXPECT_NEAR(color->blue(), c.blue, 1e-9);
    EXPECT_NEAR(color->alpha(), c.alpha, 1e-9);
  }
  // A wrong number of digits or components, a non-hex digit, a colour name and a non-numeric part
  // are each refused with null, not read as a default colour.
  for (const char* bad : {"", "#ff", "#ggg", "rgb(1,2)", "rgba(1,2,3)", "red", "rgb(1,2,x)"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(UIColorCSS::colorWithCSS(bad), nullptr);
  }
  // Opaque colours are written as six upper-case digits, translucent ones in the rgba form, and no
  // colour as empty text.
  EXPECT_EQ(UIColorCSS::CSSColor(UIColorCSS::colorWithCSS("#0a0B0c")), "#0A0B0C");
  EXPECT_EQ(UIColorCSS::CSSColor(UIColor::colorWithWhite_alpha(1, 0.5)), "rgba(255,255,255,0.5)");
  EXPECT_EQ(UIColorCSS::CSSColor(nullptr), "");
}

}  // namespace
