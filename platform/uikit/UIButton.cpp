/*
 * Keeps a button's subviews showing the values that belong to its current control state. Some
 * setters store a value under a state, others change the state itself, and both kinds end in
 * refresh, which looks up title, colour and image afresh and pushes them into the label and image
 * view. A new setter that affects the look must end in refresh too.
 */
#include "platform/uikit/UIButton.h"

#include <algorithm>

OBJC_IMPLEMENT(UIButton) {
  builder.scriptVisible()
      .scriptClassMethod<&UIButton::buttonWithType>("buttonWithType:")
      .scriptMethod<&UIButton::buttonType>("buttonType")
      .scriptMethod<&UIButton::setTitle_forState>("setTitle:forState:")
      .scriptMethod<&UIButton::titleForState>("titleForState:")
      .scriptMethod<&UIButton::setTitleColor_forState>("setTitleColor:forState:")
      .scriptMethod<&UIButton::titleColorForState>("titleColorForState:")
      .scriptMethod<&UIButton::setImage_forState>("setImage:forState:")
      .scriptMethod<&UIButton::imageForState>("imageForState:")
      .scriptMethod<&UIButton::setBackgroundImage_forState>("setBackgroundImage:forState:")
      .scriptMethod<&UIButton::backgroundImageForState>("backgroundImageForState:")
      .scriptMethod<&UIButton::currentTitle>("currentTitle")
      .scriptMethod<&UIButton::currentImage>("currentImage")
      .scriptMethod<&UIButton::titleLabel>("titleLabel")
      .scriptMethod<&UIButton::imageView>("imageView");
}

Ref<UIButton> UIButton::buttonWithType(UIButtonType type) {
  auto button = objc_new<UIButton>();
  button->buttonType_ = type;
  if (type == UIButtonTypeSystem) {
    // The device's default tint for system buttons.
    button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0, 0.478, 1, 1),
                                   UIControlStateNormal);
  }
  return button;
}

Ref<UIView> UIButton::initWithFrame(CGRect frame) {
  // Both subviews are made before the base initialiser runs, because layoutSubviews, a virtual
  // method, uses them without a null check.
  titleLabel_ = objc_new<UILabel>();
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  imageView_ = objc_new<UIImageView>();
  UIControl::initWithFrame(frame);
  addSubview(imageView_);
  addSubview(titleLabel_);
  refresh();
  return std::static_pointer_cast<UIView>(shared_from_this());
}

// Tries the exact state, then its single bits, then normal, then an empty value. With values for
// normal and disabled only, highlighted plus disabled misses on highlighted, skips selected and
// takes the disabled one. A stored null counts as found, so a null image set for highlighted hides
// the normal image in that state.
template <class T>
T UIButton::lookUp(const std::map<UIControlState, T>& values, UIControlState state) {
  if (auto found = values.find(state); found != values.end()) return found->second;
  // A combined state falls back on its single states, highlighted first, then normal.
  for (UIControlState single :
       {UIControlStateHighlighted, UIControlStateSelected, UIControlStateDisabled}) {
    if ((state & single) == 0) continue;
    if (auto found = values.find(single); found != values.end()) return found->second;
  }
  if (auto found = values.find(UIControlStateNormal); found != values.end()) return found->second;
  return T{};
}

void UIButton::setTitle_forState(const std::string& title, UIControlState state) {
  titles_[state] = title;
  refresh();
}

std::string UIButton::titleForState(UIControlState state) const {
  return lookUp(titles_, state);
}

void UIButton::setTitleColor_forState(const Ref<UIColor>& color, UIControlState state) {
  titleColors_[state] = color;
  refresh();
}

Ref<UIColor> UIButton::titleColorForState(UIControlState state) const {
  // A null colour stored for a state ends up white as well, not as the normal state's colour.
  Ref<UIColor> color = lookUp(titleColors_, state);
  return color ? color : UIColor::whiteColor();  // the device's default for custom buttons
}

void UIButton::setImage_forState(const Ref<UIImage>& image, UIControlState state) {
  images_[state] = image;
  refresh();
}

Ref<UIImage> UIButton::imageForState(UIControlState state) const {
  return lookUp(images_, state);
}

void UIButton::setBackgroundImage_forState(const Ref<UIImage>& image, UIControlState state) {
  backgroundImages_[state] = image;
  refresh();
}

Ref<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
  return lookUp(backgroundImages_, state);
}

void UIButton::setEnabled(bool enabled) {
  // refresh works from state(), so the base has to take the new flag first.
  UIControl::setEnabled(enabled);
  refresh();
}

void UIButton::setSelected(bool selected) {
  UIControl::setSelected(selected);
  refresh();
}

void UIButton::setHighlighted(bool highlighted) {
  UIControl::setHighlighted(highlighted);
  refresh();
}

void UIButton::refresh() {
  // initWithFrame calls refresh again once both subviews exist, so values stored before then still
  // get shown.
  if (titleLabel_ == nullptr) return;  // still being made
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  imageView_->setHidden(currentImage() == nullptr);
  setNeedsLayout();
  setNeedsDisplay();
}

void UIButton::layoutSubviews() {
  // Bounds of 100 by 40 with a 20 by 20 image give the image the frame (0, 10, 20, 20) and the
  // title (20, 0, 80, 40). An image 120 wide is cut to 100, which leaves the title no width; the
  // image's height is not cut.
  const CGRect b = bounds();
  const CGSize image = imageView_->sizeThatFits({});
  const double imageWidth = std::min(image.width, b.size.width);
  imageView_->setFrame(CGRectMake(b.origin.x, b.origin.y + (b.size.height - image.height) / 2,
                                  imageWidth, image.height));
  titleLabel_->setFrame(
      CGRectMake(b.origin.x + imageWidth, b.origin.y, b.size.width - imageWidth, b.size.height));
}
