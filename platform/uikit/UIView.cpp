#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UIView) {
  builder.scriptVisible()
      .scriptMethod<&UIView::initWithFrame>("initWithFrame:")
      .scriptMethod<&UIView::frame>("frame")
      .scriptMethod<&UIView::setFrame>("setFrame:")
      .scriptMethod<&UIView::bounds>("bounds")
      .scriptMethod<&UIView::setBounds>("setBounds:")
      .scriptMethod<&UIView::center>("center")
      .scriptMethod<&UIView::setCenter>("setCenter:")
      .scriptMethod<&UIView::superview>("superview")
      .scriptMethod<&UIView::addSubview>("addSubview:")
      .scriptMethod<&UIView::removeFromSuperview>("removeFromSuperview")
      .scriptMethod<&UIView::isDescendantOfView>("isDescendantOfView:")
      .scriptMethod<&UIView::viewWithTag>("viewWithTag:")
      .scriptMethod<&UIView::window>("window")
      .scriptMethod<&UIView::isHidden>("isHidden")
      .scriptMethod<&UIView::setHidden>("setHidden:")
      .scriptMethod<&UIView::alpha>("alpha")
      .scriptMethod<&UIView::setAlpha>("setAlpha:")
      .scriptMethod<&UIView::backgroundColor>("backgroundColor")
      .scriptMethod<&UIView::setBackgroundColor>("setBackgroundColor:")
      .scriptMethod<&UIView::tag>("tag")
      .scriptMethod<&UIView::setTag>("setTag:")
      .scriptMethod<&UIView::safeAreaInsets>("safeAreaInsets");
}

Ref<NSObject> UIView::init() {
  return initWithFrame(CGRectZero);
}

Ref<UIView> UIView::initWithFrame(CGRect frame) {
  setFrame(frame);
  return std::static_pointer_cast<UIView>(shared_from_this());
}

CGRect UIView::frame() const {
  const CGSize size = bounds_.size;
  return {{center_.x - size.width / 2, center_.y - size.height / 2}, size};
}

void UIView::setFrame(CGRect frame) {
  bounds_.size = frame.size;
  center_ = {CGRectGetMidX(frame), CGRectGetMidY(frame)};
}

void UIView::addSubview(const Ref<UIView>& view) {
  if (view == nullptr || view.get() == this || isDescendantOfView(view)) return;
  Ref<UIView> keep = view;  // removing it from its old superview may drop the last owner
  keep->removeFromSuperview();
  keep->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
  subviews_.push_back(std::move(keep));
}

void UIView::removeFromSuperview() {
  Ref<UIView> parent = superview_.lock();
  superview_.reset();
  if (parent == nullptr) return;
  std::erase_if(parent->subviews_, [this](const Ref<UIView>& each) { return each.get() == this; });
}

bool UIView::isDescendantOfView(const Ref<UIView>& view) const {
  if (view == nullptr) return false;
  for (Ref<const UIView> each = std::static_pointer_cast<const UIView>(shared_from_this());
       each != nullptr; each = each->superview()) {
    if (each == view) return true;
  }
  return false;
}

Ref<UIView> UIView::viewWithTag(long tag) {
  if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
  for (const Ref<UIView>& child : subviews_) {
    if (Ref<UIView> found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

Ref<UIWindow> UIView::window() const {
  Ref<const UIView> root = std::static_pointer_cast<const UIView>(shared_from_this());
  while (Ref<UIView> parent = root->superview()) root = parent;
  return std::dynamic_pointer_cast<UIWindow>(std::const_pointer_cast<UIView>(root));
}

void UIView::setAlpha(double alpha) {
  alpha_ = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}

UIEdgeInsets UIView::safeAreaInsets() const {
  Ref<UIWindow> host = window();
  return host != nullptr ? host->safeAreaInsets() : UIEdgeInsets{};
}

void UIView::animateWithDuration_animations_completion(double duration,
                                                       const std::function<void()>& animations,
                                                       std::function<void(bool)> completion) {
  if (animations) animations();
  if (!completion) return;
  const double delay = std::isfinite(duration) ? std::max(duration, 0.0) : 0.0;
  dispatch_after(delay, dispatch_get_main_queue(),
                 [completion = std::move(completion)] { completion(true); });
}

void UIView::animateWithDuration_animations(double duration,
                                            const std::function<void()>& animations) {
  animateWithDuration_animations_completion(duration, animations, nullptr);
}
