#pragma once

#include <string>

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIView.h"

// What a navigation bar shows for one controller: the title (or a title view) and the back
// button its successor shows (`backButtonTitle`, else the title, else "Back"); a titled item
// on the right.
class UINavigationItem : public NSObject {
  OBJC_CLASS(UINavigationItem, NSObject);

  Ref<UINavigationItem> initWithTitle(const std::string& title);

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; }
  Ref<UIView> titleView() const { return titleView_; }
  void setTitleView(Ref<UIView> view) { titleView_ = std::move(view); }
  const std::string& backButtonTitle() const { return backButtonTitle_; }
  void setBackButtonTitle(const std::string& title) { backButtonTitle_ = title; }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }
  Ref<UIBarButtonItem> rightBarButtonItem() const { return rightBarButtonItem_; }
  void setRightBarButtonItem(Ref<UIBarButtonItem> item) { rightBarButtonItem_ = std::move(item); }
  // The title a following item's back button shows.
  std::string backTitle() const;

 private:
  std::string title_;
  Ref<UIView> titleView_;
  std::string backButtonTitle_;
  bool hidesBackButton_ = false;
  Ref<UIBarButtonItem> rightBarButtonItem_;
};
