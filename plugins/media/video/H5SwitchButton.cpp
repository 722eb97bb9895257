/*
 * Keeps an on/off flag and shows one of two images for it in an image view made on first use. A
 * tap goes through clickSwitch to setOn and only then sends the value-changed event. Calling setOn
 * directly sends nothing, so code can set the state without running the targets.
 */
#include "plugins/media/video/H5SwitchButton.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(H5SwitchButton) {
  builder.method<&H5SwitchButton::clickSwitch>("clickSwitch");
}

Ref<UIView> H5SwitchButton::initWithFrame(CGRect frame) {
  UIControl::initWithFrame(frame);
  on_ = false;
  WeakRef<H5SwitchButton> weak = std::static_pointer_cast<H5SwitchButton>(shared_from_this());
  addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (const Ref<H5SwitchButton> button = weak.lock()) button->clickSwitch();
      },
      UIControlEventTouchUpInside);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void H5SwitchButton::setOn(bool on) {
  on_ = on;
  imageview()->setImage(on ? onImage_ : offImage_);
}

void H5SwitchButton::setOnImage(Ref<UIImage> image) {
  onImage_ = std::move(image);
  // The screen changes only if the button is on; otherwise the image waits for the next
  // setOn(true).
  if (on_) imageview()->setImage(onImage_);
}

void H5SwitchButton::setOffImage(Ref<UIImage> image) {
  offImage_ = std::move(image);
  if (!on_) imageview()->setImage(offImage_);
}

Ref<UIImageView> H5SwitchButton::imageview() {
  if (imageview_ == nullptr) {
    imageview_ = objc_new<UIImageView>();
    imageview_->initWithFrame({{0, 0}, bounds().size});
    addSubview(imageview_);
    setNeedsLayout();
  }
  return imageview_;
}

void H5SwitchButton::clickSwitch() {
  setOn(!on_);
  sendActionsForControlEvents(UIControlEventValueChanged);
}

void H5SwitchButton::layoutSubviews() {
  if (imageview_ == nullptr) return;
  // A size already given to the image view is kept and only centred: 24 by 24 in a 44 by 44 button
  // lands at (10, 10). With no width yet, the image view takes the button's whole bounds.
  const CGSize size =
      imageview_->bounds().size.width > 0 ? imageview_->bounds().size : bounds().size;
  imageview_->setFrame(
      {{(bounds().size.width - size.width) / 2, (bounds().size.height - size.height) / 2}, size});
}
