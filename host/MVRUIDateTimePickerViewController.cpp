/*
 * Builds and runs a modal date and time picker that gives one answer. The owner sets the delegate,
 * title, mode and dates after init(), then calls showFormRect_inView, which presents the
 * controller over the one now showing. Presentation leads to loadView, which lays out the bar and
 * wheels for the device. The two bar buttons and the phone's backdrop all end in finish(), which
 * reads the date, dismisses the controller and tells the delegate.
 */
#include "host/MVRUIDateTimePickerViewController.h"

#include <cmath>

#include "host/ZVKJDate.h"
#include "host/ZVLocalizable.h"
#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITapGestureRecognizer.h"

OBJC_IMPLEMENT(MVRUIDateTimePickerViewController) {}

namespace {
constexpr double kButtonWidth = 72;

bool onTablet() {
  return UIDeviceSettings::current().idiom == UIUserInterfaceIdiomPad;
}
}  // namespace

// The picker is made here and not in loadView because the header's date and mode setters write
// straight to it: they work before the view exists, but not before init() has run. The full-screen
// style set here is the phone's; showFormRect_inView replaces it on a tablet.
Ref<NSObject> MVRUIDateTimePickerViewController::init() {
  UIViewController::init();
  picker_ = objc_new<UIDatePicker>();
  picker_->initWithFrame(CGRectZero);
  picker_->setPreferredDatePickerStyle(UIDatePickerStyleWheels);
  setModalPresentationStyle(UIModalPresentationOverFullScreen);
  return shared_from_this();
}

void MVRUIDateTimePickerViewController::showFormRect_inView(CGRect rect, const Ref<UIView>& view) {
  Ref<UIViewController> presenter = UIViewController::currentShowingViewController();
  // With no controller to present from, nothing is shown and the delegate hears nothing.
  if (presenter == nullptr) return;
  if (onTablet()) {
    // The style has to be set first, since UIKit gives a popover presentation controller only to a
    // controller whose style is popover.
    setModalPresentationStyle(UIModalPresentationPopover);
    setPreferredContentSize(CGSizeMake(320, kPanelHeight));
    if (Ref<UIPopoverPresentationController> popover = popoverPresentationController()) {
      popover->setSourceView(view);
      popover->setSourceRect(rect);
    }
  }
  presenter->presentViewController_animated_completion(
      std::static_pointer_cast<UIViewController>(shared_from_this()), true, nullptr);
}

void MVRUIDateTimePickerViewController::loadView() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  const bool tablet = onTablet();
  // A phone's panel grows by the bottom safe area: with an inset of 34 it is 294 high, and the bar
  // and wheels keep to its top 260.
  const double inset = tablet ? 0 : UIDeviceSettings::current().safeAreaInsets.bottom;
  const double height = kPanelHeight + inset;
  auto root =
      objc_new<UIView>()->initWithFrame(tablet ? CGRectMake(0, 0, 320, kPanelHeight) : screen);
  setView(root);
  // The handlers belong to views this controller owns, so a strong reference in them would form a
  // cycle and keep the controller alive.
  WeakRef<MVRUIDateTimePickerViewController> weak =
      std::static_pointer_cast<MVRUIDateTimePickerViewController>(shared_from_this());
  auto panel = root;
  if (!tablet) {
    // The backdrop is the panel's sibling, so taps on the panel never reach its recogniser.
    auto backdrop = objc_new<UIView>()->initWithFrame(screen);
    backdrop->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.4));
    root->addSubview(backdrop);
    auto tap = objc_new<UITapGestureRecognizer>();
    tap->addHandler([weak](const Ref<UIGestureRecognizer>& recognizer) {
      Ref<MVRUIDateTimePickerViewController> me = weak.lock();
      if (me != nullptr && recognizer->state() == UIGestureRecognizerStateRecognized) {
        me->finish(false);
      }
    });
    backdrop->addGestureRecognizer(tap);
    panel = objc_new<UIView>()->initWithFrame(
        CGRectMake(0, screen.size.height - height, screen.size.width, height));
    root->addSubview(panel);
  }
  panel->setBackgroundColor(UIColor::whiteColor());
  const double width = panel->bounds().size.width;
  auto button = [&](const char* key, double x, bool picked) {
    auto item = UIButton::buttonWithType(UIButtonTypeSystem);
    item->setFrame(CGRectMake(x, 0, kButtonWidth, kBarHeight));
    item->setTitle_forState(ZVLocalizable::userLocalizedStringForKey(key), UIControlStateNormal);
    item->addHandler_forControlEvents(
        [weak, picked](const Ref<UIControl>&, UIControlEvents) {
          if (auto me = weak.lock()) me->finish(picked);
        },
        UIControlEventTouchUpInside);
    panel->addSubview(item);
  };
  button("Cancel", 0, false);
  // On a panel 320 wide, "OK" starts at 248 and the title gets the 176 points between the two
  // buttons.
  button("OK", width - kButtonWidth, true);
  auto label = objc_new<UILabel>();
  label->initWithFrame(CGRectMake(kButtonWidth, 0, width - 2 * kButtonWidth, kBarHeight));
  // The title is copied once, so it must be set before the view loads to appear in the bar.
  label->setText(title());
  label->setTextAlignment(NSTextAlignmentCenter);
  panel->addSubview(label);
  picker_->setFrame(CGRectMake(0, kBarHeight, width, kPanelHeight - kBarHeight));
  panel->addSubview(picker_);
}

// Count-down mode holds a length in seconds, not a date, so it is cut to whole minutes and split:
// 5430 seconds give 90 minutes, hence hour 1 and minute 30.
NSDate MVRUIDateTimePickerViewController::pickedDate() const {
  if (picker_->datePickerMode() != UIDatePickerModeCountDownTimer) return picker_->date();
  const auto minutes = static_cast<long>(std::floor(picker_->countDownDuration() / 60));
  return ZVKJDate::dateWithHour_minute_sencond(minutes / 60, minutes % 60, 0);
}

void MVRUIDateTimePickerViewController::finish(bool picked) {
  // The flag is never cleared, so a second tap during the dismissal is ignored and a new pick
  // needs a new controller.
  if (finished_) return;
  finished_ = true;
  const NSDate date = pickedDate();
  // Strong references to the delegate and to this controller are taken before the dismissal, which
  // may drop the last other reference to either.
  Ref<NSObject> held = delegate_.lock();
  Ref<NSObject> me = shared_from_this();
  dismissViewControllerAnimated_completion(true, nullptr);
  auto* delegate = dynamic_cast<MVRUIDateTimePickerViewControllerDelegate*>(held.get());
  if (delegate == nullptr) return;
  if (picked) {
    delegate->didSelectDate(me, date);
  } else {
    delegate->didCancleSelect(me);
  }
}
