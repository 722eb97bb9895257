/*
 * Shows a section title as a small gray label on a light background. Both initializers go through
 * initWithFrame, which makes the label that layoutSubviews later places.
 */
#include "platform/uikit/UITableViewHeaderFooterView.h"

OBJC_IMPLEMENT(UITableViewHeaderFooterView) {
  using V = UITableViewHeaderFooterView;
  builder.method<&V::initWithReuseIdentifier>("initWithReuseIdentifier:")
      .method<&V::reuseIdentifier>("reuseIdentifier")
      .method<&V::textLabel>("textLabel");
}

Ref<UIView> UITableViewHeaderFooterView::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  // Running an initializer twice must not stack a second label on the first.
  if (textLabel_ == nullptr) {
    textLabel_ = objc_new<UILabel>();
    textLabel_->setFont(UIFont::systemFontOfSize(13));
    textLabel_->setTextColor(UIColor::systemGrayColor());
    addSubview(textLabel_);
  }
  setBackgroundColor(UIColor::colorWithWhite_alpha(0.95, 1));
  return std::static_pointer_cast<UIView>(self());
}

Ref<UITableViewHeaderFooterView> UITableViewHeaderFooterView::initWithReuseIdentifier(
    std::string identifier) {
  // A zero frame is enough here, since the label is placed from the bounds at layout.
  initWithFrame(CGRectZero);
  reuseIdentifier_ = std::move(identifier);
  return std::static_pointer_cast<UITableViewHeaderFooterView>(self());
}

void UITableViewHeaderFooterView::layoutSubviews() {
  const CGRect b = bounds();
  // A view 320 wide gives a label 288 wide at x 16; one 20 wide gives 0 instead of -12.
  textLabel_->setFrame(CGRectMake(b.origin.x + kInset, b.origin.y,
                                  std::max(0.0, b.size.width - 2 * kInset), b.size.height));
}
