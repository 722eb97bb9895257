/*
 * Checks the one shared progress HUD: which view it attaches to, its position and size, what it
 * draws, and when it counts as visible. Its settings are static and persist from call to call, so
 * each test configures it before show() and TearDown resets it.
 */
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

namespace {

class UIProgressHUDTest : public UIKitFixture {
 protected:
  void TearDown() override {
    // Container, sizes and colours would otherwise carry over into the next test.
    UIProgressHUD::resetForTesting();
    UIKitFixture::TearDown();
  }

  static Ref<UIView> container(CGRect frame) {
    auto view = objc_new<UIView>();
    view->initWithFrame(frame);
    // Solid black makes the white ring stand out, and lets a clear middle read as exactly 0, 0, 0.
    view->setBackgroundColor(UIColor::blackColor());
    return view;
  }
};

TEST_F(UIProgressHUDTest, OneRingCentredInTheLastContainerUntilDismissed) {
  auto first = container({{0, 0}, {320, 180}});
  auto second = container({{0, 0}, {200, 100}});
  UIProgressHUD::setContainerView(first);
  UIProgressHUD::setMinimumSize({20, 20});
  UIProgressHUD::setRingThickness(4);
  UIProgressHUD::setHUDBackgroundColor(UIColor::clearColor());
  UIProgressHUD::setHUDForegroundColor(UIColor::whiteColor());
  UIProgressHUD::show();
  ASSERT_TRUE(UIProgressHUD::isVisible());
  // Held across the second show() to prove that the same view moves and no second one is made.
  const Ref<UIProgressHUD> hud = UIProgressHUD::sharedView();
  EXPECT_EQ(hud->superview(), first);
  EXPECT_EQ(CGRectGetMidX(hud->frame()), 160);
  EXPECT_EQ(CGRectGetMidY(hud->frame()), 90);

  // The ring's left side in white on the black container; its middle stays clear.
  VipsImageRef pixels = UIViewRenderer::imageOfView(first, 1)->pixels();
  // Rendered at scale 1, so points are pixels. The sample lies 18 left of the centre at 160, on
  // the ring, and is matched loosely; the middle must match exactly.
  EXPECT_TRUE(fixtures::near(fixtures::pixelAt(pixels, 160 - 18, 90), {255, 255, 255}, 60));
  EXPECT_EQ(fixtures::pixelAt(pixels, 160, 90), (fixtures::Rgb{0, 0, 0}));

  UIProgressHUD::setContainerView(second);
  UIProgressHUD::show();
  // The HUD left the first container empty and is centred anew: 200 / 2 = 100.
  EXPECT_EQ(hud->superview(), second);
  EXPECT_TRUE(first->subviews().empty());
  EXPECT_EQ(CGRectGetMidX(hud->frame()), 100);

  UIProgressHUD::dismiss();
  EXPECT_FALSE(UIProgressHUD::isVisible());
  // Dismissing a hidden HUD changes nothing.
  UIProgressHUD::dismiss();
  EXPECT_FALSE(UIProgressHUD::isVisible());
}

TEST_F(UIProgressHUDTest, MinimumSizeWinsOverTheRingAndAGoneContainerFallsBackToTheKeyWindow) {
  UIProgressHUD::setMinimumSize({200, 120});
  auto window = objc_new<UIWindow>();
  window->initWithFrame({{0, 0}, {400, 300}});
  UIApplication::sharedApplication()->setKeyWindow(window);
  {
    // The only strong reference to this container ends with the block, so the HUD must not keep it
    // alive for the fallback to happen.
    auto gone = container({{0, 0}, {50, 50}});
    UIProgressHUD::setContainerView(gone);
  }
  UIProgressHUD::show();
  EXPECT_EQ(UIProgressHUD::sharedView()->superview(), window);
  EXPECT_EQ(UIProgressHUD::sharedView()->frame().size, (CGSize{200, 120}));

  // With the container gone as well, no place is left. The dismiss() is needed because the HUD is
  // still showing from before.
  UIApplication::sharedApplication()->setKeyWindow(nullptr);
  UIProgressHUD::dismiss();
  UIProgressHUD::show();  // nowhere to go: stays hidden
  EXPECT_FALSE(UIProgressHUD::isVisible());
}

}  // namespace
