#pragma once

#include <functional>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

// The tap of a list view (table, collection): it selects what is under it, unless it lands on a
// control inside a cell, which takes the tap itself; the cells' own touches are not cancelled.
class UIItemTap {
 public:
  // Adds the recognizer to `view` and calls `select` with the point, in the view's space, of
  // each tap that ends off a control. Holds the view weakly.
  static Ref<UIGestureRecognizer> install(const Ref<UIView>& view,
                                          std::function<void(CGPoint)> select);
};
