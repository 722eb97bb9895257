/*
 * Keeps one shared view that the static calls configure, show and remove. The setters mostly just
 * store values, and show() applies them by sizing, centring and raising the view in its container,
 * or in the key window when no container is alive. A new size, background or ring thickness thus
 * takes full effect at the next show(). The ring itself is painted in drawRect.
 */
#include "platform/uikit/UIProgressHUD.h"

#include <algorithm>
#include <numbers>

#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

OBJC_IMPLEMENT(UIProgressHUD) {}

namespace {
// Gives access without creating the view, so dismiss() and isVisible() do not build one just to
// find it absent.
Ref<UIProgressHUD>& shared() {
  static Ref<UIProgressHUD> view;
  return view;
}
}  // namespace

Ref<UIProgressHUD> UIProgressHUD::sharedView() {
  if (shared() == nullptr) {
    shared() = objc_new<UIProgressHUD>();
    shared()->initWithFrame({});
    shared()->backgroundColor_ = UIColor::colorWithWhite_alpha(1, 0.8);
    shared()->foregroundColor_ = UIColor::blackColor();
  }
  return shared();
}

void UIProgressHUD::resetForTesting() {
  if (shared() != nullptr) shared()->removeFromSuperview();
  shared() = nullptr;
}

void UIProgressHUD::setContainerView(const Ref<UIView>& view) {
  sharedView()->containerView_ = view;
}

void UIProgressHUD::setMinimumSize(CGSize size) {
  sharedView()->minimumSize_ = {std::max<CGFloat>(0, size.width),
                                std::max<CGFloat>(0, size.height)};
}

void UIProgressHUD::setRingThickness(CGFloat thickness) {
  // With the thickness at most the radius, the stroke reaches inward by no more than half the
  // radius and the ring keeps its hole.
  sharedView()->ringThickness_ = std::clamp<CGFloat>(thickness, 0, kRingRadius);
}

void UIProgressHUD::setHUDBackgroundColor(const Ref<UIColor>& color) {
  sharedView()->backgroundColor_ = color != nullptr ? color : UIColor::clearColor();
}

void UIProgressHUD::setHUDForegroundColor(const Ref<UIColor>& color) {
  sharedView()->foregroundColor_ = color != nullptr ? color : UIColor::blackColor();
}

void UIProgressHUD::show() {
  sharedView()->place();
}

void UIProgressHUD::dismiss() {
  if (shared() != nullptr) shared()->removeFromSuperview();
}

bool UIProgressHUD::isVisible() {
  return shared() != nullptr && shared()->superview() != nullptr;
}

void UIProgressHUD::place() {
  Ref<UIView> container = containerView_.lock();
  if (container == nullptr) container = UIApplication::sharedApplication()->keyWindow();
  if (container == nullptr) return;
  // Half of the stroke lies outside the radius on each side, which adds one whole thickness to the
  // diameter and margins.
  const CGFloat content = 2 * (kRingRadius + kMargin) + ringThickness_;
  const CGSize size = {std::max(content, minimumSize_.width),
                       std::max(content, minimumSize_.height)};
  const CGRect area = container->bounds();
  setFrame({{CGRectGetMidX(area) - size.width / 2, CGRectGetMidY(area) - size.height / 2}, size});
  UIView::setBackgroundColor(backgroundColor_);
  layer()->setCornerRadius(14);
  // Lets touches pass to the views beneath.
  setUserInteractionEnabled(false);
  container->addSubview(std::static_pointer_cast<UIView>(self()));
  // Raises it above siblings added since it was last shown.
  container->bringSubviewToFront(std::static_pointer_cast<UIView>(self()));
  // The ring's colour or thickness may have changed while the frame stayed the same.
  setNeedsDisplay();
}

void UIProgressHUD::drawRect(CGRect) {
  CGContextRef c = UIGraphicsGetCurrentContext();
  if (c == nullptr || ringThickness_ <= 0) return;
  const CGRect area = bounds();
  CGContextSetStrokeColorWithColor(c, foregroundColor_);
  CGContextSetLineWidth(c, ringThickness_);
  // Starts half a radian past the top and sweeps a full turn less one radian, leaving a gap of one
  // radian centred at the top.
  const double start = -std::numbers::pi / 2 + 0.5;
  CGContextAddArc(c, CGRectGetMidX(area), CGRectGetMidY(area), kRingRadius, start,
                  start + 2 * std::numbers::pi - 1, 0);
  CGContextStrokePath(c);
}
