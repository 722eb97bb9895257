/*
 * Tests for switching the interface between light and dark from a page. The calls go through the
 * plugin, which changes the key window only when the main queue takes its turn. The results are
 * read from the window's override, from a dynamic colour and from pixels of a rendered screen. The
 * style outlives a single test, so it is put back to light after each one.
 */
#include <gtest/gtest.h>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIPickerView.h"
#include "platform/uikit/UIViewRenderer.h"
#include "tests/plugins/ui/NXNativeUIFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

class NXNativeUIStyleTest : public NXNativeUIFixture {
 protected:
  // The appearance is process-wide: later tests draw in the default one.
  void TearDown() override {
    UIColor::setCurrentUserInterfaceStyle(UIUserInterfaceStyleLight);
    NXNativeUIFixture::TearDown();
  }
  // The call alone, then the main queue's turn.
  void setStyle(const Json& style) { app().call("NativeUI.setUiStyle", Json::array({style})); }
};

TEST_F(NXNativeUIStyleTest, StyleTextSetsTheKeyWindowOnTheNextTurn) {
  struct Case {
    Json style;
    UIUserInterfaceStyle expected;
  };
  // The rows run in order on one window, and the one with the number depends on that: it expects
  // dark because the row before it set dark. Case is ignored, and an unknown word such as "sepia"
  // resets the window to unspecified.
  const std::vector<Case> cases{
      {"DARK", UIUserInterfaceStyleDark},    {"light", UIUserInterfaceStyleLight},
      {"Dark", UIUserInterfaceStyleDark},    {"sepia", UIUserInterfaceStyleUnspecified},
      {"dark", UIUserInterfaceStyleDark},    {2, UIUserInterfaceStyleDark},  // not a text: kept
      {"", UIUserInterfaceStyleUnspecified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style.dump());
    setStyle(c.style);
    EXPECT_EQ(screen()->overrideUserInterfaceStyle(), c.expected);
  }
  // Dynamic colours follow the key window when drawn.
  setStyle("dark");
  Ref<UIColor> label = UIColor::labelColor();
  // The same colour object is read before and after the change, so a different red shows that it
  // is resolved on reading and not when it was created.
  const double darkRed = label->red();
  setStyle("light");
  EXPECT_NE(label->red(), darkRed);
}

TEST_F(NXNativeUIStyleTest, AppliedOnlyAfterTheMainQueueTurnsAndOnlyFromSystem13) {
  // Goes to the dispatcher directly, without giving the main queue a turn, so that the moment
  // before the change can be observed.
  MVRPluginDispatcher::exec(app().frame("main"), "NativeUI", "setUiStyle", Json::array({"dark"}));
  EXPECT_EQ(screen()->overrideUserInterfaceStyle(), UIUserInterfaceStyleUnspecified);
  app().runUntilIdle();
  EXPECT_EQ(screen()->overrideUserInterfaceStyle(), UIUserInterfaceStyleDark);

  // Below system 13 the call has no effect, so the window keeps the dark style set above.
  UIDeviceSettings::current().systemVersion = "12.4";
  setStyle("light");
  EXPECT_EQ(screen()->overrideUserInterfaceStyle(), UIUserInterfaceStyleDark);
}

TEST_F(NXNativeUIStyleTest, ListPickerDrawsInTheForcedStyle) {
  call("showPicker", Json::array({{{"range", {{"a", "b", "c"}}}}, "c", "o", "ch"}));
  Ref<UIPickerView> wheel = plugin().listPicker()->picker();
  // A null target converts to window coordinates, which are the ones the screenshot is sampled in.
  const CGRect area = wheel->convertRect_toView(wheel->bounds(), nullptr);
  // Corners of the wheel, clear of the row texts.
  const std::vector<CGPoint> spots{{area.origin.x + 3, area.origin.y + 3},
                                   {CGRectGetMaxX(area) - 3, CGRectGetMaxY(area) - 3},
                                   {area.origin.x + 3, CGRectGetMaxY(area) - 3}};
  // Takes a new screenshot on each call and returns the mean of red, green and blue at each spot.
  // Spots are in points and the shot in pixels: a shot 1170 wide of a 390-point screen gives scale
  // 3, so x 10 is read at pixel 30.
  auto shades = [&] {
    Ref<UIImage> shot = UIViewRenderer::imageOfScreen();
    const double scale = static_cast<double>(shot->pixelWidth()) / screen()->bounds().size.width;
    std::vector<int> values;
    for (const CGPoint& spot : spots) {
      const fixtures::Rgb rgb = fixtures::pixelAt(shot->pixels(), static_cast<int>(spot.x * scale),
                                                  static_cast<int>(spot.y * scale));
      values.push_back((rgb[0] + rgb[1] + rgb[2]) / 3);
    }
    return values;
  };
  for (int light : shades()) EXPECT_GT(light, 200);
  // The picker stays open, so this checks that a wheel already on screen is redrawn in the new
  // style.
  setStyle("dark");
  for (int dark : shades()) EXPECT_LT(dark, 60);
}

}  // namespace
