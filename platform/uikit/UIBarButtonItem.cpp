/*
 * Sets up bar button items and sends their action on a tap. The initialisers fill in the fields
 * their kind of item needs and return the object itself; spaces are system items made through the
 * same path with no target. sendAction reads target, action and enabled flag when it is called, so
 * changes made after creation count.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include <cmath>

#include "platform/objc/MessageSend.h"

OBJC_IMPLEMENT(UIBarButtonItem) {
  using B = UIBarButtonItem;
  builder.method<&B::initWithTitle_style_target_action>("initWithTitle:style:target:action:")
      .method<&B::initWithBarButtonSystemItem_target_action>(
          "initWithBarButtonSystemItem:target:action:")
      .method<&B::initWithCustomView>("initWithCustomView:")
      .classMethod<&B::fixedSpaceItemOfWidth>("fixedSpaceItemOfWidth:")
      .classMethod<&B::flexibleSpaceItem>("flexibleSpaceItem")
      .method<&B::title>("title")
      .method<&B::setTitle>("setTitle:")
      .method<&B::style>("style")
      .method<&B::setStyle>("setStyle:")
      .method<&B::width>("width")
      .method<&B::setWidth>("setWidth:")
      .method<&B::target>("target")
      .method<&B::setTarget>("setTarget:")
      .method<&B::action>("action")
      .method<&B::setAction>("setAction:")
      .method<&B::isEnabled>("isEnabled")
      .method<&B::setEnabled>("setEnabled:")
      .method<&B::tag>("tag")
      .method<&B::setTag>("setTag:")
      .method<&B::customView>("customView")
      .method<&B::setCustomView>("setCustomView:");
}

Ref<UIBarButtonItem> UIBarButtonItem::initWithTitle_style_target_action(std::string title,
                                                                        UIBarButtonItemStyle style,
                                                                        Ref<NSObject> target,
                                                                        SEL action) {
  title_ = std::move(title);
  style_ = style;
  target_ = target;
  action_ = action;
  return std::static_pointer_cast<UIBarButtonItem>(self());
}

Ref<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItem_target_action(
    UIBarButtonSystemItem item, Ref<NSObject> target, SEL action) {
  systemItem_ = item;
  target_ = target;
  action_ = action;
  // Only Done and Cancel get a title here, in English; for other system items, the spaces among
  // them, title_ stays as it was.
  if (item == UIBarButtonSystemItemDone) title_ = "Done";
  if (item == UIBarButtonSystemItemCancel) title_ = "Cancel";
  return std::static_pointer_cast<UIBarButtonItem>(self());
}

Ref<UIBarButtonItem> UIBarButtonItem::initWithCustomView(Ref<UIView> view) {
  customView_ = std::move(view);
  return std::static_pointer_cast<UIBarButtonItem>(self());
}

Ref<UIBarButtonItem> UIBarButtonItem::fixedSpaceItemOfWidth(double width) {
  auto item = objc_new<UIBarButtonItem>()->initWithBarButtonSystemItem_target_action(
      UIBarButtonSystemItemFixedSpace, nullptr, nullptr);
  // setWidth drops a negative or non-finite width, so such a space keeps the width 0 it was
  // created with.
  item->setWidth(width);
  return item;
}

Ref<UIBarButtonItem> UIBarButtonItem::flexibleSpaceItem() {
  return objc_new<UIBarButtonItem>()->initWithBarButtonSystemItem_target_action(
      UIBarButtonSystemItemFlexibleSpace, nullptr, nullptr);
}

void UIBarButtonItem::setWidth(double width) {
  // A refused value leaves the former width in place: after 20, a call with -5 or NaN still leaves
  // 20.
  if (std::isfinite(width) && width >= 0) width_ = width;
}

bool UIBarButtonItem::sendAction() {
  // The weak target is locked once, and this strong reference keeps the receiver alive until the
  // action has returned, even if the action releases its last other owner.
  Ref<NSObject> receiver = target();
  if (!enabled_ || receiver == nullptr || action_ == nullptr) return false;
  // Looked up before sending, so that a target without the action gives false instead of receiving
  // a selector it does not have.
  Method method = objc_lookUpMethod(receiver.get(), action_);
  if (method == nullptr) return false;
  // An action takes the sender or nothing.
  if (method_getTypeEncoding(method) == objc_methodTypes<void>()) {
    objc_performSelector(receiver.get(), action_);
  } else {
    objc_performSelector(receiver.get(), action_, self());
  }
  return true;
}
