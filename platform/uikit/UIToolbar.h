#pragma once

#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIView.h"

using UIBarStyle = long;
inline constexpr UIBarStyle UIBarStyleDefault = 0;
inline constexpr UIBarStyle UIBarStyleBlack = 1;

// A bar of items laid out left to right: a titled item becomes a button whose tap sends the
// item's action, a custom item shows its view, a fixed space takes its width and the flexible
// spaces share what is left. Main thread only.
class UIToolbar : public UIView {
  OBJC_CLASS(UIToolbar, UIView);

  // The device's bar height.
  static constexpr double kHeight = 44;

  Ref<UIView> initWithFrame(CGRect frame) override;

  // The bar button items; anything else in the array is skipped.
  Ref<NSArray> items() const;
  void setItems(Ref<NSArray> items) { setItems_animated(std::move(items), false); }
  void setItems_animated(Ref<NSArray> items, bool animated);
  UIBarStyle barStyle() const { return barStyle_; }
  void setBarStyle(UIBarStyle style) { barStyle_ = style; }
  Ref<UIColor> tintColor() const { return tintColor_; }
  void setTintColor(Ref<UIColor> color) { tintColor_ = std::move(color); }
  Ref<UIColor> barTintColor() const { return barTintColor_; }
  void setBarTintColor(Ref<UIColor> color) { barTintColor_ = std::move(color); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  // The view showing an item, or nil (spaces have none).
  Ref<UIView> viewForItem(const Ref<UIBarButtonItem>& item) const;

  void layoutSubviews() override;

 private:
  struct Slot {
    Ref<UIBarButtonItem> item;
    Ref<UIView> view;
  };

  Ref<UIView> makeView(const Ref<UIBarButtonItem>& item);
  double naturalWidth(const Slot& slot) const;

  std::vector<Slot> slots_;
  UIBarStyle barStyle_ = UIBarStyleDefault;
  Ref<UIColor> tintColor_;
  Ref<UIColor> barTintColor_;
  bool translucent_ = true;
};
