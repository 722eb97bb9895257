/*
 * Holds a label's text and attributes and combines them into the TextStyle used for layout. The
 * setters that restrict their input do so before storing it, and each stored change asks for a
 * redraw. textStyle is built afresh on each call, so sizeThatFits measures with the current
 * attributes and there is no cached style to invalidate.
 */
#include "platform/uikit/UILabel.h"

OBJC_IMPLEMENT(UILabel) {
  builder.scriptVisible()
      .scriptMethod<&UILabel::text>("text")
      .scriptMethod<&UILabel::setText>("setText:")
      .scriptMethod<&UILabel::font>("font")
      .scriptMethod<&UILabel::setFont>("setFont:")
      .scriptMethod<&UILabel::textColor>("textColor")
      .scriptMethod<&UILabel::setTextColor>("setTextColor:")
      .scriptMethod<&UILabel::textAlignment>("textAlignment")
      .scriptMethod<&UILabel::setTextAlignment>("setTextAlignment:")
      .scriptMethod<&UILabel::numberOfLines>("numberOfLines")
      .scriptMethod<&UILabel::setNumberOfLines>("setNumberOfLines:")
      .scriptMethod<&UILabel::lineBreakMode>("lineBreakMode")
      .scriptMethod<&UILabel::setLineBreakMode>("setLineBreakMode:")
      .scriptMethod<&UILabel::isEnabled>("isEnabled")
      .scriptMethod<&UILabel::setEnabled>("setEnabled:");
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

Ref<UIFont> UILabel::font() const {
  // The default is not stored, so font_ stays null and still means that no font was chosen.
  return font_ ? font_ : UIFont::systemFontOfSize(UIFont::labelFontSize());
}

void UILabel::setFont(Ref<UIFont> font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void UILabel::setTextColor(Ref<UIColor> color) {
  // Null becomes black, so an enabled label has a colour to put in its style.
  textColor_ = color ? std::move(color) : UIColor::blackColor();
  setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  // A value out of range is ignored: the old alignment stays and no redraw is asked for.
  if (alignment < NSTextAlignmentLeft || alignment > NSTextAlignmentNatural) return;
  textAlignment_ = alignment;
  setNeedsDisplay();
}

void UILabel::setNumberOfLines(long lines) {
  // A negative count means no limit, so -3 is stored as 0.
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

TextStyle UILabel::textStyle() const {
  TextStyle style;
  // Passes the stored font, null included, rather than calling font(), so building a style creates
  // no font here.
  style.font = font_;
  // Grey replaces the colour only in the style; textColor_ is untouched, so enabling the label
  // again brings its own colour back.
  style.color = enabled_ ? textColor_ : UIColor::systemGrayColor();
  style.alignment = textAlignment_;
  style.lineBreakMode = lineBreakMode_;
  style.numberOfLines = numberOfLines_;
  style.centeredVertically = true;
  return style;
}

CGSize UILabel::sizeThatFits(CGSize size) const {
  return TextLayout::sizeThatFits(text_, textStyle(), size);
}
