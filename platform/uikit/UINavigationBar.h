#pragma once

#include <vector>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationItem.h"

// A stack of navigation items: the top item's title (or title view) in the middle and, when
// there is an item below it and the top item does not hide it, a back button titled by the
// item below; the top item's right bar button item, by its title, at the right end (a tap sends
// its action). Tapping the back button pops the top item unless the delegate (weak) answers
// navigationBar:shouldPopItem: ("B@:@@") NO; navigationBar:didPopItem: ("v@:@@") follows.
// Main thread only.
class UINavigationBar : public UIView {
  OBJC_CLASS(UINavigationBar, UIView);

  static constexpr double kHeight = 44;

  Ref<UIView> initWithFrame(CGRect frame) override;

  const std::vector<Ref<UINavigationItem>>& items() const { return items_; }
  void setItems_animated(const std::vector<Ref<UINavigationItem>>& items, bool animated);
  // A null item or one already on the bar is refused.
  void pushNavigationItem_animated(const Ref<UINavigationItem>& item, bool animated);
  // Null when there is at most one item.
  Ref<UINavigationItem> popNavigationItemAnimated(bool animated);
  Ref<UINavigationItem> topItem() const;
  Ref<UINavigationItem> backItem() const;
  Ref<NSObject> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  Ref<UIColor> barTintColor() const { return barTintColor_; }
  void setBarTintColor(Ref<UIColor> color);

  Ref<UILabel> titleLabel() const { return titleLabel_; }
  Ref<UIButton> backButton() const { return backButton_; }
  Ref<UIButton> rightButton() const { return rightButton_; }

  // Shows the top item; call after changing an item that is on the bar.
  void refresh();
  void layoutSubviews() override;
  CGSize sizeThatFits(CGSize size) const override { return {size.width, kHeight}; }

 private:
  void backTapped();

  std::vector<Ref<UINavigationItem>> items_;
  WeakRef<NSObject> delegate_;
  Ref<UIColor> barTintColor_;
  Ref<UILabel> titleLabel_;
  Ref<UIButton> backButton_;
  Ref<UIButton> rightButton_;
  Ref<UIView> shownTitleView_;
};
