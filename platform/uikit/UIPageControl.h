#pragma once

#include "platform/uikit/UIControl.h"

// A row of dots, one per page, the current one marked. A tap that ends on the right half moves
// to the next page, on the left half to the previous one, and sends the value-changed event
// when the page changed. Main thread only.
class UIPageControl : public UIControl {
  OBJC_CLASS(UIPageControl, UIControl);

  long numberOfPages() const { return pages_; }
  // Negative counts are 0; the current page moves in range.
  void setNumberOfPages(long pages);
  long currentPage() const { return current_; }
  // Clamped to the pages there are.
  void setCurrentPage(long page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);
  Ref<UIColor> pageIndicatorTintColor() const { return tint_; }
  void setPageIndicatorTintColor(Ref<UIColor> color) { tint_ = std::move(color); }
  Ref<UIColor> currentPageIndicatorTintColor() const { return currentTint_; }
  void setCurrentPageIndicatorTintColor(Ref<UIColor> color) { currentTint_ = std::move(color); }
  // The dots' size: 16 points a page, 26 high.
  CGSize sizeForNumberOfPages(long pages) const;

  void endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                      const Ref<UIEvent>& event) override;

 private:
  void updateHidden();

  long pages_ = 0;
  long current_ = 0;
  bool hidesForSinglePage_ = false;
  Ref<UIColor> tint_;
  Ref<UIColor> currentTint_;
};
