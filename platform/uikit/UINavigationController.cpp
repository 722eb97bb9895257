/*
 * Uses the list of child controllers as a navigation stack and makes the view, the navigation bar
 * and the toolbar follow it. Push, pop and replace edit the child list and then call
 * stackChanged(), which puts the top controller's view in place and runs refreshBar(), and that
 * goes on to the toolbar. While the view is not loaded stackChanged() does nothing, and loadView()
 * calls it to catch up. The bar's items are derived from the controllers, so a back tap is
 * answered by popping a controller and never by letting the bar pop on its own.
 */
#include "platform/uikit/UINavigationController.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UINavigationController) {
  builder.method<&UINavigationController::initWithRootViewController>("initWithRootViewController:")
      .method<&UINavigationController::topViewController>("topViewController")
      .method<&UINavigationController::visibleViewController>("visibleViewController")
      .method<&UINavigationController::pushViewController_animated>("pushViewController:animated:")
      .method<&UINavigationController::popViewControllerAnimated>("popViewControllerAnimated:")
      .method<&UINavigationController::isNavigationBarHidden>("isNavigationBarHidden")
      .method<&UINavigationController::setNavigationBarHidden>("setNavigationBarHidden:")
      .method<&UINavigationController::setNavigationBarHidden_animated>(
          "setNavigationBarHidden:animated:")
      .method<&UINavigationController::navigationBar>("navigationBar")
      .method<&UINavigationController::isToolbarHidden>("isToolbarHidden")
      .method<&UINavigationController::setToolbarHidden>("setToolbarHidden:")
      .method<&UINavigationController::setToolbarHidden_animated>("setToolbarHidden:animated:")
      .method<&UINavigationController::toolbar>("toolbar")
      .method<&UINavigationController::navigationBar_shouldPopItem>("navigationBar:shouldPopItem:");
}

Ref<UINavigationController> UINavigationController::initWithRootViewController(
    const Ref<UIViewController>& root) {
  pushViewController_animated(root, false);
  return std::static_pointer_cast<UINavigationController>(shared_from_this());
}

void UINavigationController::setViewControllers(
    const std::vector<Ref<UIViewController>>& controllers) {
  // A copy, because removeChild() shortens the very list that viewControllers() refers to. All old
  // controllers leave before canAdopt() is asked about the new ones.
  std::vector<Ref<UIViewController>> old = viewControllers();
  for (const Ref<UIViewController>& each : old) removeChild(each);
  for (const Ref<UIViewController>& each : controllers) {
    // The size is read again on each pass, so a skipped controller leaves no gap in the stack.
    if (canAdopt(each)) adoptChild(each, viewControllers().size());
  }
  stackChanged();
}

Ref<UIViewController> UINavigationController::topViewController() const {
  return viewControllers().empty() ? nullptr : viewControllers().back();
}

Ref<UIViewController> UINavigationController::visibleViewController() const {
  Ref<UIViewController> presented = presentedViewController();
  return presented != nullptr ? presented : topViewController();
}

void UINavigationController::pushViewController_animated(const Ref<UIViewController>& controller,
                                                         bool) {
  if (!canAdopt(controller)) return;
  adoptChild(controller, viewControllers().size());
  stackChanged();
}

Ref<UIViewController> UINavigationController::popViewControllerAnimated(bool) {
  if (viewControllers().size() < 2) return nullptr;
  // This reference holds the controller after the child list lets go of it, so it can still be
  // returned.
  Ref<UIViewController> popped = topViewController();
  removeChild(popped);
  stackChanged();
  return popped;
}

std::vector<Ref<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool) {
  if (viewControllers().size() < 2) return {};
  // Copied before the removals change the list: with A, B, C stacked, B and C are taken off and
  // returned in that order.
  std::vector<Ref<UIViewController>> popped(viewControllers().begin() + 1, viewControllers().end());
  for (const Ref<UIViewController>& each : popped) removeChild(each);
  stackChanged();
  return popped;
}

void UINavigationController::setNavigationBarHidden(bool hidden) {
  navigationBarHidden_ = hidden;
  refreshBar();
}

void UINavigationController::setNavigationBarHidden_animated(bool hidden, bool) {
  setNavigationBarHidden(hidden);
}

Ref<UINavigationBar> UINavigationController::navigationBar() {
  // Made on first use, so the bar can be styled before the view is loaded. The bar holds its
  // delegate weakly, so the two do not keep each other alive.
  if (navigationBar_ == nullptr) {
    navigationBar_ = objc_new<UINavigationBar>();
    navigationBar_->setDelegate(shared_from_this());
  }
  return navigationBar_;
}

void UINavigationController::setToolbarHidden(bool hidden) {
  toolbarHidden_ = hidden;
  refreshBar();
}

void UINavigationController::setToolbarHidden_animated(bool hidden, bool) {
  setToolbarHidden(hidden);
}

Ref<UIToolbar> UINavigationController::toolbar() {
  if (toolbar_ == nullptr) toolbar_ = objc_new<UIToolbar>();
  return toolbar_;
}

bool UINavigationController::navigationBar_shouldPopItem(Ref<UINavigationBar>,
                                                         Ref<UINavigationItem>) {
  // With the view loaded, this pop has already given the bar its shorter item list through
  // stackChanged() and refreshBar(). The answer must then be NO: a yes would make the bar pop one
  // more item, and it would no longer match the controllers.
  popViewControllerAnimated(true);
  return false;
}

void UINavigationController::refreshBar() {
  Ref<UINavigationBar> bar = navigationBar();
  std::vector<Ref<UINavigationItem>> items;
  for (const Ref<UIViewController>& each : viewControllers()) {
    items.push_back(each->navigationItem());
  }
  bar->setItems_animated(items, false);
  bar->setHidden(navigationBarHidden_);
  // Items and the hidden flag are set even without a view. The rest waits, because calling view()
  // here would load it too early; loadView() leads back to this method.
  if (!isViewLoaded()) return;
  Ref<UIView> container = view();
  const CGRect b = container->bounds();
  // With a top inset of 20 and a width of 320, the bar covers y 20 to 64 across the full width.
  bar->setFrame(CGRectMake(b.origin.x, b.origin.y + container->safeAreaInsets().top, b.size.width,
                           UINavigationBar::kHeight));
  container->bringSubviewToFront(bar);
  refreshToolbar();
}

void UINavigationController::refreshToolbar() {
  Ref<UIToolbar> bar = toolbar();
  Ref<UIViewController> top = topViewController();
  // The items are set while the toolbar is hidden too, so they are current when it is shown.
  bar->setItems(top != nullptr ? top->toolbarItems() : nullptr);
  // Only a shown toolbar is in the view.
  if (toolbarHidden_ || !isViewLoaded()) {
    bar->removeFromSuperview();
    return;
  }
  Ref<UIView> container = view();
  const CGRect b = container->bounds();
  // The lower edge sits on the safe area's bottom: in bounds 568 high with an inset of 34 it lies
  // at 534.
  bar->setFrame(CGRectMake(
      b.origin.x, CGRectGetMaxY(b) - container->safeAreaInsets().bottom - UIToolbar::kHeight,
      b.size.width, UIToolbar::kHeight));
  // Refreshes are frequent, so the toolbar is added only when it is not in the container yet;
  // raising it is enough otherwise.
  if (bar->superview() != container) container->addSubview(bar);
  container->bringSubviewToFront(bar);
}

void UINavigationController::loadView() {
  UIViewController::loadView();
  // The base class has made the view by now, so controllers pushed earlier can be shown.
  stackChanged();
}

void UINavigationController::willAnimateRotationToInterfaceOrientation_duration(
    UIInterfaceOrientation orientation, double duration) {
  UIViewController::willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
  if (Ref<UIViewController> top = topViewController()) {
    sendWillAnimateRotation(top, orientation, duration);
  }
}

void UINavigationController::removeChild(const Ref<UIViewController>& child) {
  // The check keeps view() from loading a view only to take it away.
  if (child->isViewLoaded()) child->view()->removeFromSuperview();
  dropChild(child);
}

// Only the top controller's view is in the navigation view; views load when first shown.
void UINavigationController::stackChanged() {
  if (!isViewLoaded()) return;
  Ref<UIView> container = view();
  // All children are visited, since after a push the covered controller's view is still in the
  // container.
  for (const Ref<UIViewController>& each : viewControllers()) {
    if (each->isViewLoaded()) each->view()->removeFromSuperview();
  }
  if (Ref<UIViewController> top = topViewController()) {
    // This is where a controller's view gets loaded if it was not yet; covered controllers stay
    // unloaded until they reach the top.
    Ref<UIView> shown = top->view();
    shown->setFrame(container->bounds());
    container->addSubview(shown);
  }
  // Added after the content view so that it lies over it; refreshBar() then raises both bars
  // again.
  container->addSubview(navigationBar());
  refreshBar();
  // A different controller may be on top now, so the status bar's look is worked out again.
  UIApplication::sharedApplication()->updateStatusBarAppearance();
}
