/*
 * Keeps a page count and a current page within it, and turns a finished touch into a step of one
 * page. Both setters and the touch path go through the clamp in setCurrentPage(). Only the touch
 * path sends the value-changed event; setting the page from code is silent.
 */
#include "platform/uikit/UIPageControl.h"

#include <algorithm>

#include "platform/uikit/UITouch.h"

OBJC_IMPLEMENT(UIPageControl) {
  using P = UIPageControl;
  builder.scriptVisible()
      .scriptMethod<&P::numberOfPages>("numberOfPages")
      .scriptMethod<&P::setNumberOfPages>("setNumberOfPages:")
      .scriptMethod<&P::currentPage>("currentPage")
      .scriptMethod<&P::setCurrentPage>("setCurrentPage:")
      .scriptMethod<&P::hidesForSinglePage>("hidesForSinglePage")
      .scriptMethod<&P::setHidesForSinglePage>("setHidesForSinglePage:")
      .scriptMethod<&P::pageIndicatorTintColor>("pageIndicatorTintColor")
      .scriptMethod<&P::setPageIndicatorTintColor>("setPageIndicatorTintColor:")
      .scriptMethod<&P::currentPageIndicatorTintColor>("currentPageIndicatorTintColor")
      .scriptMethod<&P::setCurrentPageIndicatorTintColor>("setCurrentPageIndicatorTintColor:")
      .scriptMethod<&P::sizeForNumberOfPages>("sizeForNumberOfPages:");
}

namespace {
constexpr double kDotPitch = 16;
constexpr double kHeight = 26;
}  // namespace

void UIPageControl::setNumberOfPages(long pages) {
  pages_ = std::max(0L, pages);
  // Applies the clamp again for the new count: at page 4 of 5, a cut to 3 pages moves to page 2.
  setCurrentPage(current_);
  updateHidden();
}

void UIPageControl::setCurrentPage(long page) {
  // The inner max keeps the upper bound at 0 when there are no pages, as std::clamp needs a range
  // that is not reversed.
  current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
}

void UIPageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  updateHidden();
}

CGSize UIPageControl::sizeForNumberOfPages(long pages) const {
  return {kDotPitch * static_cast<double>(std::max(0L, pages)), kHeight};
}

void UIPageControl::endTrackingWithTouch_withEvent(const Ref<UITouch>& touch,
                                                   const Ref<UIEvent>& event) {
  UIControl::endTrackingWithTouch_withEvent(touch, event);
  // A touch that is lifted outside the control turns no page.
  if (touch == nullptr || !isTouchInside()) return;
  const CGRect box = bounds();
  const double x = touch->locationInView(std::static_pointer_cast<UIView>(self())).x;
  const long before = current_;
  // The exact middle counts as the right half. At the first or last page the clamp undoes the
  // step, so the comparison below finds no change and no event goes out.
  setCurrentPage(x >= CGRectGetMidX(box) ? current_ + 1 : current_ - 1);
  if (current_ != before) sendActionsForControlEvents(UIControlEventValueChanged);
}

void UIPageControl::updateHidden() {
  // No pages hides the control just as one page does.
  if (hidesForSinglePage_) setHidden(pages_ <= 1);
}
