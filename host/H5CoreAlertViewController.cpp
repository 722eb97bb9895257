/*
 * Builds the alert from top to bottom in one pass: the initialiser stores the texts and buttons,
 * and loadView stacks labels and a button row while a running y offset grows. The panel can be
 * placed only after that pass, when its height is known. Taps travel from a button's handler
 * through buttonTapped to the delegate, with the button's list index as the only information. The
 * initialiser has to run before the view loads, since later changes to the stored texts are not
 * laid out again.
 */
#include "host/H5CoreAlertViewController.h"

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

OBJC_IMPLEMENT(H5CoreAlertViewController) {}

Ref<H5CoreAlertViewController>
H5CoreAlertViewController::initWithTitle_withContent_withButtons_withVerticalAlign(
    const std::optional<std::string>& title, const std::optional<std::string>& content,
    const std::vector<std::string>& buttons, long verticalAlign) {
  title_ = title;
  content_ = content;
  buttons_ = buttons;
  verticalAlign_ = verticalAlign == 1 ? 1 : 2;
  return std::static_pointer_cast<H5CoreAlertViewController>(shared_from_this());
}

void H5CoreAlertViewController::loadView() {
  const CGRect screen = UIScreen::mainScreen()->bounds();
  auto backdrop = objc_new<UIView>()->initWithFrame(screen);
  backdrop->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.4));
  setView(backdrop);

  const double width = screen.size.width;
  // The height is 0 for now, and the final frame is set once the contents are measured.
  panel_ = objc_new<UIView>()->initWithFrame(CGRectMake(0, 0, width, 0));
  panel_->setBackgroundColor(UIColor::whiteColor());
  backdrop->addSubview(panel_);
  double y = kPadding;
  if (title_) y = addLabel(*title_, y, width, true);
  if (content_) y = addLabel(*content_, y, width, false);
  // Buttons share the full width equally: two on a 390-point screen get 195 each. The empty case
  // avoids dividing by zero.
  const double buttonWidth =
      buttons_.empty() ? width : width / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setFrame(
        CGRectMake(buttonWidth * static_cast<double>(i), y, buttonWidth, kButtonHeight));
    button->setTitle_forState(buttons_[i], UIControlStateNormal);
    // The controller owns the panel, which holds the button and its handler, so a strong reference
    // here would form a cycle and keep the alert alive.
    WeakRef<H5CoreAlertViewController> weak =
        std::static_pointer_cast<H5CoreAlertViewController>(shared_from_this());
    button->addHandler_forControlEvents(
        [weak, i](const Ref<UIControl>&, UIControlEvents) {
          if (auto me = weak.lock()) me->buttonTapped(static_cast<long>(i));
        },
        UIControlEventTouchUpInside);
    panel_->addSubview(button);
  }
  const double height = y + kButtonHeight;
  const UIEdgeInsets insets = UIDeviceSettings::current().safeAreaInsets;
  // For a bottom panel 110 high on a screen of 844 with an inset of 34, the top is 844 - 34 - 110
  // = 700.
  const double top = verticalAlign_ == 1 ? insets.top : screen.size.height - insets.bottom - height;
  panel_->setFrame(CGRectMake(0, top, width, height));
}

// Answers the y where the next item starts, half a padding below the label: a label 20 high placed
// at 16 gives 16 + 20 + 8 = 44.
double H5CoreAlertViewController::addLabel(const std::string& text, double top, double width,
                                           bool bold) {
  auto label = objc_new<UILabel>();
  label->initWithFrame(CGRectZero);
  label->setText(text);
  label->setNumberOfLines(0);
  label->setTextAlignment(NSTextAlignmentCenter);
  label->setFont(bold ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(15));
  const CGSize fits = label->sizeThatFits(CGSizeMake(width - 2 * kPadding, 0));
  label->setFrame(CGRectMake(kPadding, top, width - 2 * kPadding, fits.height));
  panel_->addSubview(label);
  return top + fits.height + kPadding / 2;
}

void H5CoreAlertViewController::buttonTapped(long index) {
  // The strong reference keeps the delegate alive through the call. One null check covers both a
  // delegate that is gone and an object that does not implement the interface.
  Ref<NSObject> held = delegate_.lock();
  auto* delegate = dynamic_cast<H5CoreAlertViewControllerDelegate*>(held.get());
  if (delegate == nullptr) return;
  delegate->alertViewController_clickedButtonAtIndex(shared_from_this(), index);
}
