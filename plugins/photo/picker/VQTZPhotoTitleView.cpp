/*
 * Shows a title with an arrow to its right in a rounded box that grows with the text, and passes
 * taps on together with the last style set. The label and the arrow view are created on first use,
 * so the other methods reach them through their getters. The box gets its size from
 * updateTitleView_style, which has to be called for each new text or style.
 */
#include "plugins/photo/picker/VQTZPhotoTitleView.h"

#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"

OBJC_IMPLEMENT(VQTZPhotoTitleView) {
  builder.method<&VQTZPhotoTitleView::tapTitleView>("tapTitleView");
}

Ref<UIView> VQTZPhotoTitleView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  addSubview(titleLabel());
  addSubview(imageView());
  setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(65 / 255.0, 65 / 255.0, 65 / 255.0, 1));
  // Half of the height of 30 set in updateTitleView_style, which makes the ends half circles;
  // change both together.
  layer()->setCornerRadius(15);
  setClipsToBounds(true);
  auto tap = objc_new<UITapGestureRecognizer>();
  // The view owns the recognizer and that owns the handler, so a strong capture would form a
  // cycle.
  WeakRef<VQTZPhotoTitleView> weak =
      std::static_pointer_cast<VQTZPhotoTitleView>(shared_from_this());
  tap->addHandler([weak](const Ref<UIGestureRecognizer>&) {
    if (auto me = weak.lock()) me->tapTitleView();
  });
  addGestureRecognizer(tap);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void VQTZPhotoTitleView::tapTitleView() {
  // The tap changes no state here: the arrow turns only when updateTitleView_style is called with
  // the other style.
  if (tapCallback) tapCallback(style_);
}

void VQTZPhotoTitleView::updateTitleView_style(const std::string& text, long style) {
  style_ = style;
  titleLabel()->setText(text);
  // Caps the text's width: on a screen 375 wide it is 275, and the whole box at most 329.
  const double limit = UIScreen::mainScreen()->bounds().size.width - 100;
  const double width =
      std::min(limit, ZVTZImagePickerResources::tz_calculateSizeWithAttributes_maxSize(
                          text, titleLabel()->font(), {limit, 20})
                          .width);
  titleLabel()->setFrame({{10, 0}, {width, 30}});
  imageView()->setFrame({{10 + width + 10, 3}, {24, 24}});
  // Keeps the origin and sums gap, text, gap, arrow and gap: a text 80 wide gives 10 + 80 + 10 +
  // 24 + 10 = 134.
  setFrame({frame().origin, {10 + width + 10 + 24 + 10, 30}});
  // Other styles keep the arrow shown so far, yet are stored and reported by the next tap.
  if (style == 0 || style == 1) {
    imageView()->setImage(ZVTZImagePickerResources::imageNamedFromMyBundle(
        style == 1 ? "photo_arrow_up" : "photo_arrow_down"));
  }
}

Ref<UILabel> VQTZPhotoTitleView::titleLabel() {
  if (titleLabel_ != nullptr) return titleLabel_;
  titleLabel_ = objc_new<UILabel>();
  titleLabel_->setTextColor(UIColor::whiteColor());
  titleLabel_->setFont(UIFont::systemFontOfSize(16));
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  return titleLabel_;
}

Ref<UIImageView> VQTZPhotoTitleView::imageView() {
  if (imageView_ != nullptr) return imageView_;
  imageView_ = objc_new<UIImageView>();
  imageView_->setImage(ZVTZImagePickerResources::imageNamedFromMyBundle("photo_arrow_down"));
  return imageView_;
}
