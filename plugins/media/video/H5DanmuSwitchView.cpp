/*
 * Builds the label once, measures it, and keeps the padded size so that layout only has to centre
 * it. A touch inside reaches clickSwitch through a handler the control registers on itself. Every
 * change of selection goes through setSelected, which colours the text and the border alike.
 */
#include "plugins/media/video/H5DanmuSwitchView.h"

#include "host/ZVLocalizable.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5DanmuSwitchView) {
  builder.method<&H5DanmuSwitchView::clickSwitch>("clickSwitch");
}

namespace {

Ref<UIColor> selectedColor() {
  return UIColor::colorWithRed_green_blue_alpha(0.095, 0.65, 0.043, 1);
}

}  // namespace

Ref<UIView> H5DanmuSwitchView::initWithFrame(CGRect frame) {
  UIControl::initWithFrame(frame);
  // `init` already ran this with a zero frame: the label and the action are made once.
  if (textLabel_ != nullptr) return std::static_pointer_cast<UIView>(shared_from_this());
  textLabel_ = objc_new<UILabel>();
  textLabel_->initWithFrame({});
  textLabel_->setText(ZVLocalizable::userLocalizedStringForKey("Barrage"));
  textLabel_->setFont(UIFont::systemFontOfSize(10));
  textLabel_->layer()->setBorderWidth(1);
  textLabel_->setTextAlignment(NSTextAlignmentCenter);
  textLabel_->sizeToFit();
  // The padding is 10 points on each side and 3 above and below: text measured at 40 by 12 is laid
  // out at 60 by 18. The corner radius is then 12 / 2 + 3 = 9, half the padded height, which makes
  // the ends round.
  labelSize_ = {textLabel_->bounds().size.width + 20, textLabel_->bounds().size.height + 6};
  textLabel_->layer()->setCornerRadius(textLabel_->bounds().size.height / 2 + 3);
  addSubview(textLabel_);
  setBackgroundColor(UIColor::clearColor());
  setSelected(false);
  // A strong capture would let the view own itself through its own handler.
  WeakRef<H5DanmuSwitchView> weak = std::static_pointer_cast<H5DanmuSwitchView>(shared_from_this());
  addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (const auto view = weak.lock()) view->clickSwitch();
      },
      UIControlEventTouchUpInside);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void H5DanmuSwitchView::setSelected(bool selected) {
  UIControl::setSelected(selected);
  // Before the label exists only the base class's state changes; initWithFrame sets the first
  // colours once it has made the label.
  if (textLabel_ == nullptr) return;
  const Ref<UIColor> color = selected ? selectedColor() : UIColor::whiteColor();
  textLabel_->setTextColor(color);
  textLabel_->layer()->setBorderColor(color);
}

void H5DanmuSwitchView::clickSwitch() {
  setSelected(!isSelected());
  sendActionsForControlEvents(UIControlEventValueChanged);
}

void H5DanmuSwitchView::layoutSubviews() {
  textLabel_->setFrame({{(bounds().size.width - labelSize_.width) / 2,
                         (bounds().size.height - labelSize_.height) / 2},
                        labelSize_});
}
