#include "platform/uikit/UILabel.h"

OBJC_IMPLEMENT(UILabel) {
  builder.method<&UILabel::text>("text")
      .method<&UILabel::setText>("setText:")
      .method<&UILabel::textColor>("textColor")
      .method<&UILabel::setTextColor>("setTextColor:")
      .method<&UILabel::textAlignment>("textAlignment")
      .method<&UILabel::setTextAlignment>("setTextAlignment:")
      .method<&UILabel::numberOfLines>("numberOfLines")
      .method<&UILabel::setNumberOfLines>("setNumberOfLines:")
      .method<&UILabel::lineBreakMode>("lineBreakMode")
      .method<&UILabel::setLineBreakMode>("setLineBreakMode:")
      .method<&UILabel::isEnabled>("isEnabled")
      .method<&UILabel::setEnabled>("setEnabled:");
}

Ref<UIView> UILabel::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setUserInteractionEnabled(false);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void UILabel::setText(const std::string& text) {
  text_ = text;
  setNeedsDisplay();
}

void UILabel::setTextColor(Ref<UIColor> color) {
  textColor_ = color ? std::move(color) : UIColor::blackColor();
  setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  if (alignment < NSTextAlignmentLeft || alignment > NSTextAlignmentNatural) return;
  textAlignment_ = alignment;
  setNeedsDisplay();
}

void UILabel::setNumberOfLines(long lines) {
  numberOfLines_ = lines < 0 ? 0 : lines;
  setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
  if (mode < NSLineBreakByWordWrapping || mode > NSLineBreakByTruncatingMiddle) return;
  lineBreakMode_ = mode;
  setNeedsDisplay();
}

void UILabel::setEnabled(bool enabled) {
  enabled_ = enabled;
  setNeedsDisplay();
}
