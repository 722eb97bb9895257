#pragma once

#include <string>
#include <vector>

#include "host/ZVSANavMenuItem.h"

// The application window's menu: a title row (with a badge dot when asked) over the item rows,
// in order.
class ZVSANavMenuStore : public NSObject {
  OBJC_CLASS(ZVSANavMenuStore, NSObject);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  bool badge() const { return badge_; }
  void setBadge(bool badge) { badge_ = badge; }
  const std::vector<Ref<ZVSANavMenuItem>>& menuItemArray() const { return items_; }
  void setMenuItemArray(std::vector<Ref<ZVSANavMenuItem>> items) { items_ = std::move(items); }

 private:
  std::string title_;
  bool badge_ = false;
  std::vector<Ref<ZVSANavMenuItem>> items_;
};
