/*
 * Builds a table row's view around a single content view and exposes the cell's methods by
 * selector. Each initializer ends in initWithFrame, which makes the content view; later sizing
 * goes through resize, and the same cell then serves row after row, with prepareForReuse run in
 * between.
 */
#include "platform/uikit/UITableViewCell.h"

OBJC_IMPLEMENT(UITableViewCell) {
  using C = UITableViewCell;
  builder.method<&C::initWithStyle_reuseIdentifier>("initWithStyle:reuseIdentifier:")
      .method<&C::style>("style")
      .method<&C::reuseIdentifier>("reuseIdentifier")
      .method<&C::contentView>("contentView")
      .method<&C::isSelected>("isSelected")
      .method<&C::setSelected>("setSelected:")
      .method<&C::setSelected_animated>("setSelected:animated:")
      .method<&C::isHighlighted>("isHighlighted")
      .method<&C::setHighlighted>("setHighlighted:")
      .method<&C::selectionStyle>("selectionStyle")
      .method<&C::setSelectionStyle>("setSelectionStyle:")
      .method<&C::accessoryType>("accessoryType")
      .method<&C::setAccessoryType>("setAccessoryType:")
      .method<&C::accessoryView>("accessoryView")
      .method<&C::setAccessoryView>("setAccessoryView:")
      .method<&C::prepareForReuse>("prepareForReuse");
}

namespace {
// The device's default row size.
constexpr CGRect kDefaultFrame{{0, 0}, {320, 44}};
}  // namespace

Ref<NSObject> UITableViewCell::init() {
  return initWithStyle_reuseIdentifier(UITableViewCellStyleDefault, "");
}

Ref<UIView> UITableViewCell::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  buildContentView();
  return std::static_pointer_cast<UIView>(self());
}

Ref<UITableViewCell> UITableViewCell::initWithStyle_reuseIdentifier(UITableViewCellStyle style,
                                                                    std::string reuseIdentifier) {
  style_ = style;
  reuseIdentifier_ = std::move(reuseIdentifier);
  // Runs after the style and identifier are stored, so a subclass's initWithFrame can already read
  // both.
  initWithFrame(kDefaultFrame);
  return std::static_pointer_cast<UITableViewCell>(self());
}

void UITableViewCell::resize(CGRect frame) {
  setFrame(frame);
  // The content view's frame is in the cell's own coordinates, so only the size carries over: a
  // cell at (0, 88) sized 320 by 60 gets content at (0, 0) sized 320 by 60.
  if (contentView_ != nullptr) contentView_->setFrame({CGPointZero, frame.size});
}

// Writes the fields directly, so overridden setters don't run here. Accessory, selection style and
// content subviews stay as the last row left them.
void UITableViewCell::prepareForReuse() {
  selected_ = false;
  highlighted_ = false;
}

void UITableViewCell::buildContentView() {
  // A repeated initializer call keeps the existing content view and whatever was put into it.
  if (contentView_ != nullptr) return;
  contentView_ = objc_new<UIView>();
  contentView_->setFrame({CGPointZero, frame().size});
  addSubview(contentView_);
}
