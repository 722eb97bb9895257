// The value controls driven by touches on a window, as the user drives them.
#include <string>
#include <vector>

#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIDatePicker.h"
#include "platform/uikit/UIPageControl.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIViewRenderer.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/uikit/UIKitFixture.h"
#include "tests/support/ImageFixtures.h"

// Keeps the senders themselves, so a test can check which item sent the action and not just that
// one did.
class ToolbarTestTarget : public NSObject {
  OBJC_CLASS(ToolbarTestTarget, NSObject);
  void done(Ref<NSObject> sender) { senders.push_back(sender); }
  std::vector<Ref<NSObject>> senders;
};

OBJC_IMPLEMENT(ToolbarTestTarget) {
  builder.method<&ToolbarTestTarget::done>("done:");
}

namespace {

class UIControlsTest : public UIKitFixture {
 protected:
  void SetUp() override {
    UIKitFixture::SetUp();
    window = objc_new<UIWindow>();
    window->setFrame(CGRectMake(0, 0, 320, 480));
    window->setHidden(false);
  }

  // Puts the control in the window and counts its value-changed events.
  void show(const Ref<UIControl>& control, CGRect frame) {
    // Only value changes are counted. A test resets the counter itself when it wants to count a
    // new stretch.
    control->setFrame(frame);
    window->addSubview(control);
    control->addHandler_forControlEvents(
        [this](const Ref<UIControl>&, UIControlEvents) { ++changes; }, UIControlEventValueChanged);
  }

  // Sends one down, one move and one lift, with the loop run between them so that time passes. The
  // move is sent even when both points are equal.
  void drag(CGPoint from, CGPoint to) {
    auto touches = UITouchSimulator::down({from});
    loop().runFor(0.05);
    UITouchSimulator::move({{touches.at(0), to}});
    loop().runFor(0.05);
    UITouchSimulator::up(touches);
    loop().runUntilIdle();
  }

  Ref<UIWindow> window;
  int changes = 0;
};

// The frame asked for is 200 by 200, but a switch keeps its own size of 51 by 31, so it covers x
// 10 to 61 and y 10 to 41.
TEST_F(UIControlsTest, SwitchFlipsOnTapOnlyAndCodeIsSilent) {
  auto toggle = objc_new<UISwitch>();
  toggle->initWithFrame(CGRectMake(10, 10, 200, 200));
  show(toggle, toggle->frame());
  EXPECT_EQ(toggle->frame().size, CGSizeMake(51, 31));
  UITouchSimulator::tap({20, 20});
  EXPECT_TRUE(toggle->isOn());
  drag({20, 20}, {200, 300});  // lifted outside: no change
  EXPECT_TRUE(toggle->isOn());
  toggle->setOn_animated(false, true);
  EXPECT_FALSE(toggle->isOn());
  // The one change is the tap. Neither the drag that ended outside nor the call from code added to
  // it.
  EXPECT_EQ(changes, 1);
}

TEST_F(UIControlsTest, SliderFollowsTheFingerWithinItsRange) {
  auto slider = objc_new<UISlider>();
  // No thumb image is set here, so the finger's place is measured over the full 200 points: x = 60
  // is (60 - 10) / 200 = 0.25, value 12.5, and x = 160 is 0.75, value 17.5.
  show(slider, CGRectMake(10, 100, 200, 31));
  slider->setMinimumValue(10);
  slider->setMaximumValue(20);
  drag({60, 110}, {160, 110});  // a quarter, then three quarters of the track
  EXPECT_FLOAT_EQ(slider->value(), 17.5F);
  EXPECT_EQ(changes, 2);  // continuous: at the touch and on the move

  // Now the change is reported once for the whole gesture instead of at each step.
  slider->setContinuous(false);
  changes = 0;
  drag({160, 110}, {400, 110});  // past the end: the maximum
  EXPECT_FLOAT_EQ(slider->value(), 20);
  EXPECT_EQ(changes, 1);

  struct Case {
    // The rows depend on their order: NaN is ignored, so it keeps the 20 left by the row before
    // it.
    float set, expected;
  } cases[] = {{5, 10}, {25, 20}, {NAN, 20}, {12.5F, 12.5F}};
  for (const Case& c : cases) {
    slider->setValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.set;
  }
  // 30 lies above the maximum of 20, which is raised to match, so that the range never turns
  // inside out.
  slider->setMinimumValue(30);  // the maximum and the value follow
  EXPECT_EQ(slider->maximumValue(), 30);
  EXPECT_EQ(slider->value(), 30);
}

// A 20-point thumb on a 220-point slider travels 200 points: the finger's place along that
// travel is the value, and the thumb is drawn under it between the two track colours.
TEST_F(UIControlsTest, SliderThumbStaysUnderTheFingerBetweenItsTrackColours) {
  UIGraphicsBeginImageContextWithOptions({20, 20}, true, 1);
  CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), 1, 0, 0, 1);
  CGContextFillRect(UIGraphicsGetCurrentContext(), {{0, 0}, {20, 20}});
  // The image has to be taken while the context is open; the call below closes it again.
  const Ref<UIImage> thumb = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  auto slider = objc_new<UISlider>();
  show(slider, CGRectMake(0, 100, 220, 30));
  slider->setThumbImage_forState(thumb, UIControlStateNormal);
  slider->setMinimumTrackTintColor(UIColor::whiteColor());
  slider->setMaximumTrackTintColor(UIColor::greenColor());
  EXPECT_EQ(slider->thumbImageForState(UIControlStateHighlighted), thumb);  // the normal one

  struct Case {
    double fingerX;
    // The value is (x - 10) / 200, held within 0 and 1: x = 60 gives 0.25, and x = 5 would be
    // negative and gives 0. x = 300 lies beyond the slider's right edge at 220, and its expected 1
    // is also what the row before leaves behind.
    float value;
  } cases[] = {{5, 0}, {60, 0.25F}, {110, 0.5F}, {210, 1}, {300, 1}};
  for (const Case& c : cases) {
    drag({c.fingerX, 115}, {c.fingerX, 115});
    EXPECT_FLOAT_EQ(slider->value(), c.value) << c.fingerX;
  }
  slider->setValue(0.25F);
  const CGRect box = slider->bounds();
  // The thumb's left edge is 0.25 * 200 = 50, and its top is (30 - 20) / 2 = 5.
  EXPECT_EQ(slider->thumbRectForBounds_trackRect_value(box, slider->trackRectForBounds(box), 0.25F),
            CGRectMake(50, 5, 20, 20));
  // Drawn at scale 1, so pixels equal points in the slider's own coordinates. The thumb covers x
  // 50 to 70; the three samples fall before, on and after it.
  VipsImageRef pixels = UIViewRenderer::imageOfView(slider, 1)->pixels();
  EXPECT_EQ(fixtures::pixelAt(pixels, 30, 15), (fixtures::Rgb{255, 255, 255}));
  EXPECT_EQ(fixtures::pixelAt(pixels, 60, 15), (fixtures::Rgb{255, 0, 0}));
  EXPECT_EQ(fixtures::pixelAt(pixels, 150, 15), (fixtures::Rgb{0, 255, 0}));
}

TEST_F(UIControlsTest, SegmentsSelectByTapAndShowTheirTitles) {
  // The third item is no string. It still takes a segment, with an empty title.
  auto segments = objc_new<UISegmentedControl>()->initWithItems(NSArray::arrayWithObjects(
      {NSString::make("One"), NSString::make("Two"), objc_new<NSObject>()}));
  show(segments, CGRectMake(0, 0, 300, 32));
  EXPECT_EQ(segments->numberOfSegments(), 3);
  EXPECT_EQ(segments->titleForSegmentAtIndex(2), "");
  EXPECT_EQ(segments->selectedSegmentIndex(), UISegmentedControlNoSegment);
  segments->layoutIfNeeded();
  EXPECT_EQ(std::dynamic_pointer_cast<UILabel>(segments->subviews().at(1))->text(), "Two");

  // Three segments share 300 points, so x = 150 is in the middle one, and x = 250 below is in the
  // third.
  UITouchSimulator::tap({150, 16});
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  UITouchSimulator::tap({150, 16});  // the selected one again: nothing new
  segments->setEnabled_forSegmentAtIndex(false, 2);
  UITouchSimulator::tap({250, 16});
  EXPECT_EQ(segments->selectedSegmentIndex(), 1);
  // Only the first tap counts: the second chose nothing new and the third hit a disabled segment.
  EXPECT_EQ(changes, 1);

  segments->insertSegmentWithTitle_atIndex_animated("Zero", -4, false);  // clamped to the front
  EXPECT_EQ(segments->selectedSegmentIndex(), 2);  // the selection moves with its segment
  // Removes the selected segment itself, so the selection is dropped instead of passing to a
  // neighbour.
  segments->removeSegmentAtIndex_animated(2, false);
  EXPECT_EQ(segments->selectedSegmentIndex(), UISegmentedControlNoSegment);
  segments->setSelectedSegmentIndex(7);
  EXPECT_EQ(segments->selectedSegmentIndex(), UISegmentedControlNoSegment);

  segments->setMomentary(true);
  // A momentary control reports the tap but keeps no selection. The edits made by code in between
  // added no change, so the count goes from 1 to 2.
  UITouchSimulator::tap({10, 16});
  EXPECT_EQ(segments->selectedSegmentIndex(), UISegmentedControlNoSegment);
  EXPECT_EQ(changes, 2);
}

TEST_F(UIControlsTest, PageControlStepsTowardsTheTappedSide) {
  auto pages = objc_new<UIPageControl>();
  show(pages, CGRectMake(0, 0, 200, 26));
  pages->setNumberOfPages(3);
  // The control is 200 wide, so taps right of 100 step forward and taps left of it step back.
  UITouchSimulator::tap({150, 10});
  UITouchSimulator::tap({150, 10});
  UITouchSimulator::tap({150, 10});  // already on the last page
  EXPECT_EQ(pages->currentPage(), 2);
  UITouchSimulator::tap({20, 10});
  EXPECT_EQ(pages->currentPage(), 1);
  // The pages go 0, 1, 2, 2, 1; the tap that stayed on page 2 is not a change.
  EXPECT_EQ(changes, 3);
  pages->setCurrentPage(9);
  EXPECT_EQ(pages->currentPage(), 2);
  // A negative count is taken as no pages, which pulls the current page back to 0 and also
  // satisfies the hiding rule below.
  pages->setNumberOfPages(-2);
  EXPECT_EQ(pages->currentPage(), 0);
  pages->setHidesForSinglePage(true);
  EXPECT_TRUE(pages->isHidden());
}

TEST_F(UIControlsTest, DatePickerKeepsItsRangeAndReportsOnlyTheUser) {
  auto picker = objc_new<UIDatePicker>();
  // An empty frame is enough, as this test picks dates by call and never touches the picker.
  show(picker, CGRectZero);
  const NSDate start = NSDate::dateWithTimeIntervalSince1970(1'700'000'000);
  picker->setMinimumDate(start);
  picker->setMaximumDate(start.dateByAddingTimeInterval(3600));
  picker->setMinuteInterval(15);
  struct Case {
    double set;
    double expected;
  } cases[] = {{-100, 0}, {600, 600}, {99'999, 3600}};
  for (const Case& c : cases) {
    picker->setDate(start.dateByAddingTimeInterval(c.set));
    EXPECT_EQ(picker->date().timeIntervalSinceDate(start), c.expected) << c.set;
  }
  EXPECT_EQ(changes, 0);

  // The user's pick lands on the minute interval (1,700,000,000 is 22:13:20 UTC).
  EXPECT_TRUE(picker->pickDateAsUser(start.dateByAddingTimeInterval(1100)));
  EXPECT_EQ(picker->date().timeIntervalSince1970(), 1'700'001'000);            // 22:30
  EXPECT_FALSE(picker->pickDateAsUser(start.dateByAddingTimeInterval(1500)));  // same slot
  EXPECT_EQ(changes, 1);

  picker->setMinuteInterval(7);  // not a divisor of 60
  EXPECT_EQ(picker->minuteInterval(), 1);
  picker->setDatePickerMode(UIDatePickerModeCountDownTimer);
  // 90,000 seconds are 25 hours; the duration stops at 23:59, or 86,340 seconds.
  picker->setCountDownDuration(90'000);
  EXPECT_EQ(picker->countDownDuration(), 23 * 3600 + 59 * 60);
  // An unknown mode is ignored and the previous one stays.
  picker->setDatePickerMode(9);
  EXPECT_EQ(picker->datePickerMode(), UIDatePickerModeCountDownTimer);
}

TEST_F(UIControlsTest, ToolbarLaysOutSpacesAndSendsItemActions) {
  auto target = objc_new<ToolbarTestTarget>();
  auto cancel = objc_new<UIBarButtonItem>()->initWithTitle_style_target_action(
      "Cancel", UIBarButtonItemStylePlain, target, sel_registerName("done:"));
  auto ok = objc_new<UIBarButtonItem>()->initWithTitle_style_target_action(
      "OK", UIBarButtonItemStylePlain, target, sel_registerName("done:"));
  ok->setWidth(40);
  cancel->setWidth(60);
  auto toolbar = objc_new<UIToolbar>();
  // A height of 0 is replaced by the bar's own 44.
  toolbar->initWithFrame(CGRectMake(0, 0, 320, 0));
  window->addSubview(toolbar);
  auto edge = UIBarButtonItem::fixedSpaceItemOfWidth(20);
  // The plain object is no bar item and is dropped, leaving five. The same spacer may stand in the
  // list twice. Fixed widths take 20 + 60 + 40 + 20 = 140, so the flexible space gets 180 and "OK"
  // starts at 260.
  toolbar->setItems(NSArray::arrayWithObjects(
      {edge, cancel, UIBarButtonItem::flexibleSpaceItem(), ok, edge, objc_new<NSObject>()}));
  EXPECT_EQ(toolbar->items()->count(), 5u);
  EXPECT_EQ(toolbar->frame().size.height, 44);
  EXPECT_EQ(toolbar->viewForItem(cancel)->frame(), CGRectMake(20, 0, 60, 44));
  EXPECT_EQ(toolbar->viewForItem(ok)->frame(), CGRectMake(260, 0, 40, 44));

  UITouchSimulator::tap({280, 20});
  ASSERT_EQ(target->senders.size(), 1u);
  EXPECT_EQ(target->senders[0], ok);
  // A disabled item refuses even when the action is sent by code, without a tap.
  ok->setEnabled(false);
  EXPECT_FALSE(ok->sendAction());
}

TEST_F(UIControlsTest, IndicatorsClampAndHideAsTold) {
  auto progress = objc_new<UIProgressView>()->initWithProgressViewStyle(UIProgressViewStyleBar);
  struct Case {
    float set, expected;
  } cases[] = {{0.5F, 0.5F}, {-1, 0}, {3, 1}, {NAN, 0}};
  for (const Case& c : cases) {
    progress->setProgress_animated(c.set, true);
    EXPECT_EQ(progress->progress(), c.expected) << c.set;
  }

  auto spinner = objc_new<UIActivityIndicatorView>()->initWithActivityIndicatorStyle(
      UIActivityIndicatorViewStyleLarge);
  EXPECT_EQ(spinner->frame().size, CGSizeMake(37, 37));
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  // Has to be set before stopping, because it is the stop that would hide the spinner.
  spinner->setHidesWhenStopped(false);
  spinner->stopAnimating();
  EXPECT_FALSE(spinner->isHidden());
  EXPECT_FALSE(spinner->isAnimating());
}

}  // namespace
