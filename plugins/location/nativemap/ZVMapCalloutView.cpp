/*
 * Draws a marker's text bubble and sizes it around its text. setAnnotation reduces the marker
 * model to a Style, and apply measures the text, sets the frame and the label and asks for a
 * redraw. drawRect later builds the outline from the bounds and style that apply left, so both
 * must agree on the border width and pointer height.
 */
#include "plugins/location/nativemap/ZVMapCalloutView.h"

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "plugins/location/nativemap/ZVMapOutline.h"

OBJC_IMPLEMENT(ZVMapCalloutView) {}

namespace {
// Two nulls match by the pointer test, and the check on a keeps isEqual from being called through
// null.
bool sameColor(const Ref<UIColor>& a, const Ref<UIColor>& b) {
  return a == b || (a != nullptr && a->isEqual(b));
}
}  // namespace

bool ZVMapCalloutView::Style::operator==(const Style& other) const {
  return title == other.title && fontSize == other.fontSize && borderRadius == other.borderRadius &&
         borderWidth == other.borderWidth && sameColor(borderColor, other.borderColor) &&
         sameColor(bgColor, other.bgColor) && padding == other.padding &&
         textAlign == other.textAlign && sameColor(color, other.color);
}

Ref<UIView> ZVMapCalloutView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::clearColor());
  makeTitleLabel();
  return std::static_pointer_cast<UIView>(self());
}

void ZVMapCalloutView::makeTitleLabel() {
  // objc_new has run init (and so this) already when a caller inits again with a frame.
  if (titleLabel_ != nullptr) return;
  titleLabel_ = objc_new<UILabel>();
  titleLabel_->initWithFrame({});
  titleLabel_->setUserInteractionEnabled(true);
  addSubview(titleLabel_);
}

ZVMapCalloutView::Style ZVMapCalloutView::styleOf(const ZVMapMarkerModel& model) {
  Style style;
  const ZVMapCalloutModel* callout = model.callout.get();
  // Without a callout the model's own title is used, or empty text, and the other fields keep
  // their defaults. A callout replaces every field, so its font size of 0 displaces the default
  // 14.
  style.title = callout != nullptr ? callout->content : model.title.value_or("");
  if (callout == nullptr) return style;
  style.fontSize = callout->fontSize;
  style.borderRadius = callout->borderRadius;
  style.borderWidth = callout->borderWidth;
  style.borderColor = callout->borderColor;
  style.bgColor = callout->bgColor;
  style.padding = callout->padding;
  style.textAlign = callout->textAlign;
  style.color = callout->color;
  return style;
}

void ZVMapCalloutView::setAnnotation(const Ref<ZVMapMarkerModel>& annotation) {
  if (annotation == nullptr) return;
  Style style = styleOf(*annotation);
  // A different model with equal values must pass this test, because annotation_ has to point at
  // the live model for drawRect to draw.
  if (applied_ && annotation_.lock() == annotation && style == style_) return;
  annotation_ = annotation;
  apply(style);
}

void ZVMapCalloutView::apply(const Style& style) {
  applied_ = true;
  style_ = style;
  title_ = style.title;
  rect_ = {{0, 0}, {50, 50}};
  // Padding 5 and border 2 give an inset of 7, so 80 by 20 text makes a bubble 94 wide and 34 plus
  // the pointer height tall. Empty text keeps 50 by 50.
  const double inset = style.padding + style.borderWidth;
  textSize_ = ZVMapOutline::measureTitle(title_, style.fontSize, inset);
  if (!title_.empty()) {
    rect_.size = {textSize_.width + 2 * inset,
                  textSize_.height + 2 * inset + ZVMapOutline::kPointerHeight};
  }
  setFrame(rect_);
  titleLabel_->setFrame({{inset, inset}, textSize_});
  titleLabel_->setFont(UIFont::systemFontOfSize(style.fontSize));
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setTextColor(style.color);
  titleLabel_->setText(title_);
  titleLabel_->setTextAlignment(style.textAlign);
  setNeedsDisplay();
}

void ZVMapCalloutView::setTitle(const std::string& title) {
  title_ = title;
  titleLabel_->setText(title);
}

Ref<UIBezierPath> ZVMapCalloutView::outline() const {
  const CGRect area = bounds();
  // A stroke is centred on its path, so moving in by half the border keeps its outer half within
  // bounds. With border 2, the body starts at 1 and ends at base, leaving the pointer height plus
  // 2 below.
  const double half = style_.borderWidth / 2;
  const double base = area.size.height - style_.borderWidth - ZVMapOutline::kPointerHeight;
  return ZVMapOutline::rounded({{half, half}, {area.size.width - 2 * half, base - half}},
                               style_.borderRadius, CGRectGetMidX(area));
}

void ZVMapCalloutView::drawRect(CGRect rect) {
  UIView::drawRect(rect);
  if (annotation_.expired()) return;
  ZVMapOutline::draw(UIGraphicsGetCurrentContext(), outline(), style_.bgColor, style_.borderColor,
                     style_.borderWidth);
}
