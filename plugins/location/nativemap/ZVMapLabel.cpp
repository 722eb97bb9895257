/*
 * Turns a label model into a sized and drawn text box. setModel copies the model's style, measures
 * the text through ZVMapOutline, and places both the view and its title label. drawRect later
 * builds the outline from the current bounds and the copied style, so changes made to the model
 * object itself show only after another setModel.
 */
#include "plugins/location/nativemap/ZVMapLabel.h"

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "plugins/location/nativemap/ZVMapOutline.h"

OBJC_IMPLEMENT(ZVMapLabel) {}

Ref<UIView> ZVMapLabel::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setBackgroundColor(UIColor::clearColor());
  makeTitleLabel();
  return std::static_pointer_cast<UIView>(self());
}

void ZVMapLabel::makeTitleLabel() {
  // objc_new has run init (and so this) already when a caller inits again with a frame.
  if (titleLabel_ != nullptr) return;
  titleLabel_ = objc_new<UILabel>();
  titleLabel_->initWithFrame({});
  titleLabel_->setUserInteractionEnabled(true);
  titleLabel_->setNumberOfLines(0);
  addSubview(titleLabel_);
}

void ZVMapLabel::setModel(const Ref<ZVMapLabelModel>& model) {
  if (model == nullptr) return;
  model_ = model;
  rect_ = {{0, 0}, {50, 50}};
  title_ = model->content;
  fontSize_ = model->fontSize;
  borderRadius_ = model->borderRadius;
  borderWidth_ = model->borderWidth;
  borderColor_ = model->borderColor;
  bgColor_ = model->bgColor;
  padding_ = model->padding;
  textAlign_ = model->textAlign;
  color_ = model->color;
  setAlpha(model->alpha);
  const double inset = padding_ + borderWidth_;
  textSize_ = ZVMapOutline::measureTitle(title_, fontSize_, inset);
  // Both model sizes must be positive to count; otherwise the text decides. Text of 60 by 20 with
  // padding 4 and border 1 has an inset of 5 and gives a 70 by 30 box. With no usable size and no
  // text, the 50 by 50 default stays.
  if (model->width > 0 && model->height > 0) {
    rect_.size = {model->width, model->height};
  } else if (!title_.empty()) {
    rect_.size = {textSize_.width + 2 * inset, textSize_.height + 2 * inset};
  }
  setFrame(rect_);
  // rect_ starts at 0,0, so it can also serve as the base for a frame in this view's own
  // coordinates.
  titleLabel_->setFrame(CGRectInset(rect_, inset, inset));
  titleLabel_->setFont(UIFont::systemFontOfSize(fontSize_));
  titleLabel_->setTextColor(color_);
  titleLabel_->setText(title_);
  titleLabel_->setTextAlignment(textAlign_);
  setNeedsDisplay();
}

void ZVMapLabel::setTitle(const std::string& title) {
  title_ = title;
  titleLabel_->setText(title);
}

Ref<UIBezierPath> ZVMapLabel::outline() const {
  const CGSize size = bounds().size;
  // A stroke straddles its path, so the path runs half a border inside the edges to keep the
  // stroke from being clipped.
  const double half = borderWidth_ / 2;
  return ZVMapOutline::rounded(
      {{half, half}, {size.width - 2 * half, size.height - borderWidth_ - half}}, borderRadius_,
      std::nullopt);
}

void ZVMapLabel::drawRect(CGRect rect) {
  UIView::drawRect(rect);
  ZVMapOutline::draw(UIGraphicsGetCurrentContext(), outline(), bgColor_, borderColor_,
                     borderWidth_);
}
