/*
 * Picks from the event's touches those of one view or one recogniser, in stored order; an empty
 * result means none matched.
 */
#include "platform/uikit/UIEvent.h"

OBJC_IMPLEMENT(UIEvent) {
  builder.method<&UIEvent::type>("type").method<&UIEvent::timestamp>("timestamp");
}

std::vector<Ref<UITouch>> UIEvent::touchesForView(const Ref<UIView>& view) const {
  std::vector<Ref<UITouch>> found;
  for (const Ref<UITouch>& touch : touches_) {
    // Matches the very same view object, so a touch on a subview is left out.
    if (touch->view() == view) found.push_back(touch);
  }
  return found;
}

std::vector<Ref<UITouch>> UIEvent::touchesForGestureRecognizer(
    const Ref<UIGestureRecognizer>& recognizer) const {
  std::vector<Ref<UITouch>> found;
  for (const Ref<UITouch>& touch : touches_) {
    if (touch->isDeliveredTo(recognizer.get())) found.push_back(touch);
  }
  return found;
}
