/*
 * A see-through navigation container that shows the view of one capture page at a time, resized to
 * its own bounds.
 */
#include "plugins/photo/NXEmptyBlackViewController.h"

#include "platform/graphics/UIColor.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(NXEmptyBlackViewController) {
  builder.method<&NXEmptyBlackViewController::addImagePicker>("addImagePicker:");
}

void NXEmptyBlackViewController::viewDidLoad() {
  UINavigationController::viewDidLoad();
  view()->setBackgroundColor(UIColor::clearColor());
}

void NXEmptyBlackViewController::addImagePicker(const Ref<UIViewController>& picker) {
  if (picker == nullptr) return;
  Ref<UIView> container = view();
  // Held in a list of its own, because removing a view changes the container's subviews during the
  // loop.
  const std::vector<Ref<UIView>> old = container->subviews();
  for (const Ref<UIView>& subview : old) subview->removeFromSuperview();
  Ref<UIView> page = picker->view();
  page->setFrame(container->bounds());
  container->addSubview(page);
}
