#pragma once

#include <string>

#include "platform/uikit/UIView.h"

using UIBarButtonItemStyle = long;
inline constexpr UIBarButtonItemStyle UIBarButtonItemStylePlain = 0;
inline constexpr UIBarButtonItemStyle UIBarButtonItemStyleDone = 2;

using UIBarButtonSystemItem = long;
inline constexpr UIBarButtonSystemItem UIBarButtonSystemItemDone = 0;
inline constexpr UIBarButtonSystemItem UIBarButtonSystemItemCancel = 1;
inline constexpr UIBarButtonSystemItem UIBarButtonSystemItemFixedSpace = 5;
inline constexpr UIBarButtonSystemItem UIBarButtonSystemItemFlexibleSpace = 6;

// One item of a toolbar or navigation bar: a titled button, a custom view, or a fixed or
// flexible space. The target is held weakly, as on the device. Main thread only.
class UIBarButtonItem : public NSObject {
  OBJC_CLASS(UIBarButtonItem, NSObject);

  virtual Ref<UIBarButtonItem> initWithTitle_style_target_action(std::string title,
                                                                 UIBarButtonItemStyle style,
                                                                 Ref<NSObject> target, SEL action);
  virtual Ref<UIBarButtonItem> initWithBarButtonSystemItem_target_action(UIBarButtonSystemItem item,
                                                                         Ref<NSObject> target,
                                                                         SEL action);
  virtual Ref<UIBarButtonItem> initWithCustomView(Ref<UIView> view);
  static Ref<UIBarButtonItem> fixedSpaceItemOfWidth(double width);
  static Ref<UIBarButtonItem> flexibleSpaceItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  UIBarButtonItemStyle style() const { return style_; }
  void setStyle(UIBarButtonItemStyle style) { style_ = style; }
  // Points; 0 lets a button take its title's width. Negative and non-finite widths are refused.
  double width() const { return width_; }
  void setWidth(double width);
  Ref<NSObject> target() const { return target_.lock(); }
  void setTarget(const Ref<NSObject>& target) { target_ = target; }
  SEL action() const { return action_; }
  void setAction(SEL action) { action_ = action; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  Ref<UIView> customView() const { return customView_; }
  void setCustomView(Ref<UIView> view) { customView_ = std::move(view); }
  // -1 for an item that is not a system item.
  UIBarButtonSystemItem systemItem() const { return systemItem_; }
  bool isFixedSpace() const { return systemItem_ == UIBarButtonSystemItemFixedSpace; }
  bool isFlexibleSpace() const { return systemItem_ == UIBarButtonSystemItemFlexibleSpace; }

  // What a tap on the item does: sends the action to the target with the item as sender.
  // Answers whether it was sent (enabled, with a target that has the action).
  bool sendAction();

 private:
  std::string title_;
  UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
  double width_ = 0;
  WeakRef<NSObject> target_;
  SEL action_ = nullptr;
  bool enabled_ = true;
  long tag_ = 0;
  Ref<UIView> customView_;
  UIBarButtonSystemItem systemItem_ = -1;
};
