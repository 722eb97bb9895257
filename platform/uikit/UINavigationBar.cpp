/*
 * Keeps a stack of navigation items and shows the last one through a centred label or title view,
 * a back button and a right button. The methods that change the stack end in refresh(), which
 * copies the items' texts into the views and asks for layout; layoutSubviews() then places the
 * views from the bounds. A back tap asks the delegate first, so a delegate with a stack of its own
 * can answer NO and set the items itself. Items do not tell the bar when they are edited, so the
 * editor has to call refresh().
 */
#include "platform/uikit/UINavigationBar.h"

#include <algorithm>

#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(UINavigationBar) {
  builder.method<&UINavigationBar::pushNavigationItem_animated>("pushNavigationItem:animated:")
      .method<&UINavigationBar::popNavigationItemAnimated>("popNavigationItemAnimated:")
      .method<&UINavigationBar::topItem>("topItem")
      .method<&UINavigationBar::backItem>("backItem")
      .method<&UINavigationBar::delegate>("delegate")
      .method<&UINavigationBar::setDelegate>("setDelegate:")
      .method<&UINavigationBar::barTintColor>("barTintColor")
      .method<&UINavigationBar::setBarTintColor>("setBarTintColor:");
}

namespace {
constexpr double kBackButtonWidth = 80;
}

Ref<UIView> UINavigationBar::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  titleLabel_ = objc_new<UILabel>();
  titleLabel_->setTextAlignment(NSTextAlignmentCenter);
  backButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
  // The bar owns the buttons and the buttons own their handlers, so a strong reference captured
  // here would form a cycle and the bar would never be freed.
  WeakRef<UINavigationBar> weak = std::static_pointer_cast<UINavigationBar>(shared_from_this());
  backButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (Ref<UINavigationBar> bar = weak.lock()) bar->backTapped();
      },
      UIControlEventTouchUpInside);
  rightButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
  rightButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        Ref<UINavigationBar> bar = weak.lock();
        // The item is looked up at tap time, so one handler serves whichever item is on top and
        // refresh() has no handlers to swap.
        Ref<UINavigationItem> top = bar ? bar->topItem() : nullptr;
        if (top && top->rightBarButtonItem()) top->rightBarButtonItem()->sendAction();
      },
      UIControlEventTouchUpInside);
  setBarTintColor(nullptr);
  addSubview(titleLabel_);
  addSubview(backButton_);
  addSubview(rightButton_);
  refresh();
  return std::static_pointer_cast<UIView>(shared_from_this());
}

void UINavigationBar::setBarTintColor(Ref<UIColor> color) {
  // A null is stored as null: barTintColor() keeps returning null while the default is only
  // painted.
  barTintColor_ = std::move(color);
  // The device's default bar: nearly white.
  setBackgroundColor(barTintColor_ ? barTintColor_
                                   : UIColor::colorWithRed_green_blue_alpha(0.97, 0.97, 0.97, 1));
}

void UINavigationBar::setItems_animated(const std::vector<Ref<UINavigationItem>>& items, bool) {
  items_.clear();
  for (const Ref<UINavigationItem>& item : items) {
    // Nulls are dropped and a repeated item keeps its first place: A, B, null, A becomes A, B with
    // B on top.
    if (item && std::ranges::find(items_, item) == items_.end()) items_.push_back(item);
  }
  refresh();
}

void UINavigationBar::pushNavigationItem_animated(const Ref<UINavigationItem>& item, bool) {
  if (item == nullptr || std::ranges::find(items_, item) != items_.end()) return;
  items_.push_back(item);
  refresh();
}

Ref<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
  if (items_.size() < 2) return nullptr;
  Ref<UINavigationItem> popped = items_.back();
  items_.pop_back();
  refresh();
  return popped;
}

Ref<UINavigationItem> UINavigationBar::topItem() const {
  return items_.empty() ? nullptr : items_.back();
}

Ref<UINavigationItem> UINavigationBar::backItem() const {
  return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void UINavigationBar::backTapped() {
  // Taken before the pop, because didPopItem: has to name the item that is gone by then.
  Ref<UINavigationItem> top = topItem();
  if (backItem() == nullptr) return;
  // The delegate may release the bar during these calls; this reference keeps it alive to the end
  // of the method and serves as the sender argument.
  Ref<UINavigationBar> keep = std::static_pointer_cast<UINavigationBar>(shared_from_this());
  Ref<NSObject> delegate = delegate_.lock();
  SEL should = sel_registerName("navigationBar:shouldPopItem:");
  // A missing delegate, or one without the method, counts as a yes.
  if (delegate && delegate->respondsToSelector(should) &&
      !objc_msgSend<bool>(delegate, should, keep, top)) {
    return;
  }
  popNavigationItemAnimated(true);
  if (delegate) objc_msgSend(delegate, sel_registerName("navigationBar:didPopItem:"), keep, top);
}

void UINavigationBar::refresh() {
  // Before initWithFrame() has made the label there is nothing to update; its own refresh() at the
  // end catches up.
  if (titleLabel_ == nullptr) return;
  Ref<UINavigationItem> top = topItem();
  Ref<UINavigationItem> back = backItem();
  // The previous title view goes first, since the new top item may have a different one or none.
  if (shownTitleView_) shownTitleView_->removeFromSuperview();
  shownTitleView_ = top ? top->titleView() : nullptr;
  if (shownTitleView_) addSubview(shownTitleView_);
  titleLabel_->setText(top ? top->title() : "");
  titleLabel_->setHidden(shownTitleView_ != nullptr);
  backButton_->setTitle_forState(back ? back->backTitle() : "", UIControlStateNormal);
  // A back item exists only with two or more items, so top is not null when the right-hand side is
  // evaluated.
  backButton_->setHidden(back == nullptr || top->hidesBackButton());
  Ref<UIBarButtonItem> right = top ? top->rightBarButtonItem() : nullptr;
  rightButton_->setTitle_forState(right ? right->title() : "", UIControlStateNormal);
  rightButton_->setHidden(right == nullptr);
  setNeedsLayout();
}

void UINavigationBar::layoutSubviews() {
  const CGRect b = bounds();
  // At width 320 each side gets 80 and the middle 160; at width 150 the third wins, giving 50, 50
  // and 50, so the title keeps some room on a narrow bar.
  const double side = std::min(kBackButtonWidth, b.size.width / 3);
  backButton_->setFrame(CGRectMake(b.origin.x, b.origin.y, side, b.size.height));
  rightButton_->setFrame(CGRectMake(CGRectGetMaxX(b) - side, b.origin.y, side, b.size.height));
  const CGRect middle = CGRectMake(b.origin.x + side, b.origin.y,
                                   std::max(b.size.width - 2 * side, 0.0), b.size.height);
  titleLabel_->setFrame(middle);
  // Only the centre is set, so a title view keeps the size it came with.
  if (shownTitleView_) shownTitleView_->setCenter({CGRectGetMidX(middle), CGRectGetMidY(middle)});
}
