// The stepper driven by taps on a window.
#include "platform/uikit/UIStepper.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"

namespace {
class UIStepperTest : public UIKitFixture {};
}  // namespace

TEST_F(UIStepperTest, TapsStepWithinTheRangeAndCodeIsSilent) {
  auto window = objc_new<UIWindow>();
  window->setFrame(CGRectMake(0, 0, 320, 480));
  window->setHidden(false);
  auto stepper = objc_new<UIStepper>();
  stepper->initWithFrame(CGRectMake(10, 10, 300, 300));
  EXPECT_EQ(stepper->frame().size, UIStepper::kSize);
  window->addSubview(stepper);
  std::vector<double> heard;
  stepper->addHandler_forControlEvents(
      [&](const Ref<UIControl>&, UIControlEvents) { heard.push_back(stepper->value()); },
      UIControlEventValueChanged);
  stepper->setMinimumValue(3);
  stepper->setMaximumValue(5);
  stepper->setStepValue(1);
  stepper->setValue(4);
  const CGPoint minus{20, 20}, plus{90, 20};
  for (CGPoint at : {plus, plus, minus, minus, minus, minus}) {
    UITouchSimulator::tap(at);
    loop().runUntilIdle();
  }
  // Held at each end: no event when the value cannot move.
  EXPECT_EQ(heard, (std::vector<double>{5, 4, 3}));
  // Wrapping goes round; a range set below the value takes the value with it.
  stepper->setWraps(true);
  UITouchSimulator::tap(minus);
  loop().runUntilIdle();
  EXPECT_EQ(stepper->value(), 5);
  stepper->setMaximumValue(2);
  EXPECT_EQ(stepper->minimumValue(), 2);
  EXPECT_EQ(stepper->value(), 2);
  stepper->setStepValue(-1);
  stepper->setValue(NAN);
  EXPECT_EQ(stepper->stepValue(), 1);
  EXPECT_EQ(stepper->value(), 2);
  EXPECT_EQ(heard.size(), 4u);
}
