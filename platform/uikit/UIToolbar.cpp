/*
 * Turns an array of bar items into a row of subviews. Setting the items replaces the slots, each
 * pairing an item with its view or with none for a space, and lays the bar out at once. Layout
 * measures the slots first, divides the spare width among the flexible spaces, then places the
 * views from left to right. Slot order is both the item order and the screen order.
 */
#include "platform/uikit/UIToolbar.h"

#include <algorithm>

#include "platform/uikit/UIButton.h"

OBJC_IMPLEMENT(UIToolbar) {
  using T = UIToolbar;
  builder.method<&T::items>("items")
      .method<&T::setItems>("setItems:")
      .method<&T::setItems_animated>("setItems:animated:")
      .method<&T::barStyle>("barStyle")
      .method<&T::setBarStyle>("setBarStyle:")
      .method<&T::tintColor>("tintColor")
      .method<&T::setTintColor>("setTintColor:")
      .method<&T::barTintColor>("barTintColor")
      .method<&T::setBarTintColor>("setBarTintColor:")
      .method<&T::isTranslucent>("isTranslucent")
      .method<&T::setTranslucent>("setTranslucent:");
}

Ref<UIView> UIToolbar::initWithFrame(CGRect frame) {
  // A frame without a height gets the standard one: 320 by 0 becomes 320 by 44.
  if (frame.size.height <= 0) frame.size.height = kHeight;
  return UIView::initWithFrame(frame);
}

Ref<NSArray> UIToolbar::items() const {
  std::vector<Ref<NSObject>> items;
  // Rebuilt from the slots, so objects that setItems skipped do not come back.
  for (const Slot& slot : slots_) items.push_back(slot.item);
  return NSArray::arrayWithObjects(items);
}

void UIToolbar::setItems_animated(Ref<NSArray> items, bool) {
  // The old views go before new ones are added; otherwise a custom view used in both arrays would
  // be removed again after being added.
  for (const Slot& slot : slots_) {
    if (slot.view != nullptr) slot.view->removeFromSuperview();
  }
  slots_.clear();
  if (items != nullptr) {
    for (const Ref<NSObject>& each : items->objects()) {
      auto item = std::dynamic_pointer_cast<UIBarButtonItem>(each);
      if (item == nullptr) continue;
      Ref<UIView> view = makeView(item);
      if (view != nullptr) addSubview(view);
      // Spaces get a slot too, with a null view, because layout needs their width.
      slots_.push_back({item, view});
    }
  }
  setNeedsLayout();
  // Frames are thus current when the setter returns.
  layoutIfNeeded();
}

Ref<UIView> UIToolbar::viewForItem(const Ref<UIBarButtonItem>& item) const {
  for (const Slot& slot : slots_) {
    // Matches by identity; an item listed twice gives the view of its first slot.
    if (slot.item == item) return slot.view;
  }
  return nullptr;
}

void UIToolbar::layoutSubviews() {
  UIView::layoutSubviews();
  const CGRect box = bounds();
  double used = 0;
  long flexible = 0;
  for (const Slot& slot : slots_) {
    used += naturalWidth(slot);
    if (slot.item->isFlexibleSpace()) ++flexible;
  }
  // In a bar 320 wide with buttons of 60 and 40 around one flexible space, used is 100 and the
  // share 220, so the second button starts at 280. When the items need more than the width, the
  // share is 0 and they run past the right edge.
  const double share =
      flexible > 0 ? std::max(0.0, box.size.width - used) / static_cast<double>(flexible) : 0;
  double x = box.origin.x;
  for (const Slot& slot : slots_) {
    const double width = slot.item->isFlexibleSpace() ? share : naturalWidth(slot);
    if (slot.view != nullptr) {
      // A custom view keeps its height and is centred: 30 in a bar of 44 starts 7 down. Buttons
      // fill the height.
      const double height =
          slot.item->customView() != nullptr ? slot.view->bounds().size.height : box.size.height;
      slot.view->setFrame({{x, box.origin.y + (box.size.height - height) / 2}, {width, height}});
    }
    x += width;
  }
}

// A titled item is a system button that sends the item's action when tapped.
Ref<UIView> UIToolbar::makeView(const Ref<UIBarButtonItem>& item) {
  if (item->customView() != nullptr) return item->customView();
  if (item->isFixedSpace() || item->isFlexibleSpace()) return nullptr;
  Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeSystem);
  button->setTitle_forState(item->title(), UIControlStateNormal);
  button->setEnabled(item->isEnabled());
  // The button's handler does not keep the item alive; once the item is gone, a tap does nothing.
  WeakRef<UIBarButtonItem> weak = item;
  button->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (Ref<UIBarButtonItem> tapped = weak.lock()) tapped->sendAction();
      },
      UIControlEventTouchUpInside);
  return button;
}

// Spaces and items with a width keep it; a custom view its own width; a button its title's.
double UIToolbar::naturalWidth(const Slot& slot) const {
  // Zero keeps flexible spaces out of the used width; layout gives them their share.
  if (slot.item->isFlexibleSpace()) return 0;
  // An explicit width wins over measuring. The null test also covers fixed spaces, which have no
  // view to measure below.
  if (slot.item->width() > 0 || slot.view == nullptr) return slot.item->width();
  if (slot.item->customView() != nullptr) return slot.view->bounds().size.width;
  return slot.view->sizeThatFits(bounds().size).width;
}
