#include <gtest/gtest.h>

#include "platform/graphics/UIColor.h"
#include "tests/plugins/ui/NXNativeUIFixture.h"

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
  const double darkRed = label->red();
  setStyle("light");
  EXPECT_NE(label->red(), darkRed);
}

TEST_F(NXNativeUIStyleTest, AppliedOnlyAfterTheMainQueueTurnsAndOnlyFromSystem13) {
  MVRPluginDispatcher::exec(app().frame("main"), "NativeUI", "setUiStyle", Json::array({"dark"}));
  EXPECT_EQ(screen()->overrideUserInterfaceStyle(), UIUserInterfaceStyleUnspecified);
  app().runUntilIdle();
  EXPECT_EQ(screen()->overrideUserInterfaceStyle(), UIUserInterfaceStyleDark);

  UIDeviceSettings::current().systemVersion = "12.4";
  setStyle("light");
  EXPECT_EQ(screen()->overrideUserInterfaceStyle(), UIUserInterfaceStyleDark);
}

}  // namespace
