/*
 * Registers a navigation item's selectors, sets its title at creation and picks the text for the
 * back button that leads to it. The setters only store values, so a bar showing the item must be
 * refreshed to reflect a change.
 */
#include "platform/uikit/UINavigationItem.h"

OBJC_IMPLEMENT(UINavigationItem) {
  builder.method<&UINavigationItem::initWithTitle>("initWithTitle:")
      .method<&UINavigationItem::title>("title")
      .method<&UINavigationItem::setTitle>("setTitle:")
      .method<&UINavigationItem::titleView>("titleView")
      .method<&UINavigationItem::setTitleView>("setTitleView:")
      .method<&UINavigationItem::backButtonTitle>("backButtonTitle")
      .method<&UINavigationItem::setBackButtonTitle>("setBackButtonTitle:")
      .method<&UINavigationItem::hidesBackButton>("hidesBackButton")
      .method<&UINavigationItem::setHidesBackButton>("setHidesBackButton:");
}

Ref<UINavigationItem> UINavigationItem::initWithTitle(const std::string& title) {
  title_ = title;
  return std::static_pointer_cast<UINavigationItem>(shared_from_this());
}

std::string UINavigationItem::backTitle() const {
  // An empty string counts as not set: a title of Inbox alone gives Inbox.
  if (!backButtonTitle_.empty()) return backButtonTitle_;
  return title_.empty() ? "Back" : title_;
}
