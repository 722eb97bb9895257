/*
 * Checks the helpers that read and move a view's frame by edge, centre or size, and the layer
 * animation that bounces a scale. The frame checks build on one another, each setter starting from
 * the frame the previous one left.
 */
#include "plugins/photo/picker/ZVLayout.h"

#include <gtest/gtest.h>

#include "tests/platform/foundation/RunLoopFixture.h"

namespace {

class ZVLayoutTest : public RunLoopFixture {};

TEST_F(ZVLayoutTest, SettersMoveOneComponentAndKeepTheRest) {
  auto view = objc_new<UIView>();
  view->setFrame({{10, 20}, {40, 30}});
  // Moving the right edge to 100 keeps the width of 40, so the left edge lands on 60.
  ZVLayout::setZvtz_right(view, 100);
  EXPECT_EQ(view->frame(), (CGRect{{60, 20}, {40, 30}}));
  ZVLayout::setZvtz_bottom(view, 100);
  EXPECT_EQ(view->frame(), (CGRect{{60, 70}, {40, 30}}));
  ZVLayout::setZvtz_width(view, 50);
  ZVLayout::setZvtz_height(view, 10);
  EXPECT_EQ(view->frame(), (CGRect{{60, 70}, {50, 10}}));
  // A centre at 0 with width 50 puts the left edge at -25; the vertical centre stays 70 + 10 / 2 =
  // 75.
  ZVLayout::setZvtz_centerX(view, 0);
  EXPECT_EQ(ZVLayout::zvtz_left(view), -25);
  EXPECT_EQ(ZVLayout::zvtz_centerY(view), 75);
  ZVLayout::setZvtz_origin(view, {1, 2});
  ZVLayout::setZvtz_size(view, {3, 4});
  EXPECT_EQ(view->frame(), (CGRect{{1, 2}, {3, 4}}));
  EXPECT_EQ(ZVLayout::zvtz_right(view), 4);
  EXPECT_EQ(ZVLayout::zvtz_bottom(view), 6);
  EXPECT_EQ(ZVLayout::zvtz_width(nullptr), 0);
  ZVLayout::setZvtz_left(nullptr, 3);
}

TEST_F(ZVLayoutTest, TheBounceGoesUpDownAndBackWithinFourTenths) {
  auto view = objc_new<UIView>();
  auto layer = view->layer();
  // The first scale is set at once; the next two are read after 0.16 s and 0.32 s.
  ZVLayout::showOscillatoryAnimationWithLayer_type(layer, 0);
  EXPECT_DOUBLE_EQ(layer->affineTransform().a, 1.15);
  loop().runFor(0.16);
  EXPECT_DOUBLE_EQ(layer->affineTransform().a, 0.92);
  loop().runFor(0.16);
  EXPECT_DOUBLE_EQ(layer->affineTransform().a, 1.0);
  loop().runFor(0.1);
  EXPECT_DOUBLE_EQ(layer->affineTransform().a, 1.0);
  ZVLayout::showOscillatoryAnimationWithLayer_type(layer, 1);
  EXPECT_DOUBLE_EQ(layer->affineTransform().a, 0.5);
  // An unknown type and a null layer must merely return.
  ZVLayout::showOscillatoryAnimationWithLayer_type(layer, 7);
  ZVLayout::showOscillatoryAnimationWithLayer_type(nullptr, 0);
}

}  // namespace
