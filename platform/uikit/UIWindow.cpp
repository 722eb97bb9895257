/*
 * Routes touch events to gesture recognisers and views, and ties a window's visibility and colours
 * to application-wide state. A touch is bound to its hit view and recognisers when it begins, and
 * later events reuse that binding, so sendEvent() relies on seeing the began phase first.
 * Recognisers act before views because what they recognise decides which touches the views still
 * get. Key status is held by the application, and becoming key also replaces the current interface
 * style that dynamic colours resolve against.
 */
#include "platform/uikit/UIWindow.h"

#include <algorithm>

#include "platform/graphics/UIColor.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"

OBJC_IMPLEMENT(UIWindow) {
  builder.method<&UIWindow::rootViewController>("rootViewController")
      .method<&UIWindow::setRootViewController>("setRootViewController:")
      .method<&UIWindow::makeKeyAndVisible>("makeKeyAndVisible")
      .method<&UIWindow::makeKeyWindow>("makeKeyWindow")
      .method<&UIWindow::isKeyWindow>("isKeyWindow")
      .method<&UIWindow::sendEvent>("sendEvent:");
}

namespace {

// Following the system is the light appearance here.
void resolveColorsIn(UIUserInterfaceStyle style) {
  UIColor::setCurrentUserInterfaceStyle(
      style == UIUserInterfaceStyleUnspecified ? UIUserInterfaceStyleLight : style);
}

}  // namespace

// The window must already be owned by a Ref when this runs, since shared_from_this() throws
// otherwise. It is hidden before the application lists it, so it is not listed as visible before
// it has been shown.
Ref<UIView> UIWindow::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setHidden(true);
  auto window = std::static_pointer_cast<UIWindow>(shared_from_this());
  UIApplication::sharedApplication()->addWindow(window);
  return window;
}

void UIWindow::setRootViewController(Ref<UIViewController> controller) {
  if (controller == rootViewController_) return;
  // isViewLoaded() is asked first because view() would load the old controller's view only to take
  // it out again.
  if (rootViewController_ != nullptr && rootViewController_->isViewLoaded()) {
    rootViewController_->view()->removeFromSuperview();
  }
  rootViewController_ = std::move(controller);
  // A hidden window leaves the new view unloaded; makeKeyAndVisible() brings it in later.
  if (!isHidden()) showRootView();
}

void UIWindow::setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) {
  if (style < UIUserInterfaceStyleUnspecified || style > UIUserInterfaceStyleDark) return;
  overrideStyle_ = style;
  // On a window that is not key the style just waits in overrideStyle_ until makeKeyWindow()
  // applies it.
  if (isKeyWindow()) resolveColorsIn(style);
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  // Key before the root view loads, so that colours resolved during loading already use this
  // window's style.
  makeKeyWindow();
  showRootView();
  UIApplication::sharedApplication()->updateStatusBarAppearance();
}

void UIWindow::makeKeyWindow() {
  UIApplication::sharedApplication()->setKeyWindow(
      std::static_pointer_cast<UIWindow>(shared_from_this()));
  // The key window's appearance decides how dynamic colours resolve, so a window that forces
  // one brings it along when it becomes key (and one that does not brings the system's back).
  resolveColorsIn(overrideStyle_);
}

bool UIWindow::isKeyWindow() const {
  return UIApplication::sharedApplication()->keyWindow().get() == this;
}

UIEdgeInsets UIWindow::safeAreaInsets() const {
  const UIDeviceSettings& settings = UIDeviceSettings::current();
  const bool landscape =
      UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation());
  return landscape ? settings.safeAreaInsetsLandscape : settings.safeAreaInsets;
}

void UIWindow::fitToScreen() {
  setFrame(UIScreen::mainScreen()->bounds());
  // A view not loaded yet needs no resizing: showRootView() sizes it when it is first shown.
  if (rootViewController_ != nullptr && rootViewController_->isViewLoaded()) {
    rootViewController_->view()->setFrame(bounds());
  }
}

void UIWindow::showRootView() {
  if (rootViewController_ == nullptr) return;
  Ref<UIView> view = rootViewController_->view();
  // bounds() and not frame(): the subview lives in the window's own space, so a window moved to y
  // = 20 must not shift its root view by another 20.
  view->setFrame(bounds());
  addSubview(view);
}

Ref<UIResponder> UIWindow::nextResponder() const {
  return UIApplication::sharedApplication();
}

void UIWindow::attachTouch(const Ref<UITouch>& touch) {
  Ref<UIView> hit = hitTest_withEvent(touch->windowLocation(), nullptr);
  touch->setView(hit);
  std::vector<Ref<UIGestureRecognizer>> recognizers;
  // Walks outwards from the hit view, so for one touch the recognisers of inner views come before
  // those of their ancestors, and sendEvent() keeps that order. A touch that hits nothing gets an
  // empty list.
  for (Ref<UIView> view = hit; view != nullptr; view = view->superview()) {
    for (const Ref<UIGestureRecognizer>& recognizer : view->gestureRecognizers()) {
      if (recognizer->isEnabled() && recognizer->shouldReceiveTouch(touch)) {
        recognizers.push_back(recognizer);
      }
    }
  }
  touch->setGestureRecognizers(std::move(recognizers));
}

namespace {
std::vector<Ref<UITouch>> inPhase(const std::vector<Ref<UITouch>>& touches, UITouchPhase phase) {
  std::vector<Ref<UITouch>> found;
  for (const Ref<UITouch>& touch : touches) {
    if (touch->phase() == phase) found.push_back(touch);
  }
  return found;
}

// The order of delivery when one event mixes phases: if one finger lands as another lifts, began
// goes out before ended. A stationary touch matches none of these and causes no call.
constexpr UITouchPhase kDeliveredPhases[] = {UITouchPhaseBegan, UITouchPhaseMoved,
                                             UITouchPhaseEnded, UITouchPhaseCancelled};
}  // namespace

void UIWindow::sendEvent(const Ref<UIEvent>& event) {
  if (event == nullptr) return;
  // A handler may release the last outside reference to this window; this one keeps it alive until
  // the event is done.
  Ref<UIWindow> keep = std::static_pointer_cast<UIWindow>(shared_from_this());
  std::vector<Ref<UITouch>> mine;
  std::vector<Ref<UIView>> hitViews;  // a lifted touch no longer holds its view: held here
  for (const Ref<UITouch>& touch : event->allTouches()) {
    if (touch->window().get() != this) continue;
    if (touch->phase() == UITouchPhaseBegan) attachTouch(touch);
    mine.push_back(touch);
    hitViews.push_back(touch->view());
  }
  std::vector<Ref<UIGestureRecognizer>> recognizers;
  for (const Ref<UITouch>& touch : mine) {
    for (const Ref<UIGestureRecognizer>& each : touch->gestureRecognizers()) {
      // Two fingers on one view both list its recognisers. Keeping each once means it gets a
      // single call per phase with both touches.
      if (std::ranges::find(recognizers, each) == recognizers.end()) recognizers.push_back(each);
    }
  }
  for (const Ref<UIGestureRecognizer>& recognizer : recognizers) {
    const std::vector<Ref<UITouch>> its = event->touchesForGestureRecognizer(recognizer);
    for (UITouchPhase phase : kDeliveredPhases) {
      std::vector<Ref<UITouch>> touches = inPhase(its, phase);
      if (!touches.empty()) recognizer->deliver(phase, touches, event);
    }
  }
  // Recognised gestures take their touches from the views.
  std::vector<Ref<UITouch>> taken;
  // Example: a pan recognised while its touch moves flags the touch and puts it in `taken`, so the
  // view gets touchesCancelled in place of touchesMoved. If recognition comes in the began phase,
  // the touch is flagged but not put there: the view never got touchesBegan, so it has nothing to
  // cancel.
  for (const Ref<UIGestureRecognizer>& recognizer : recognizers) {
    if (!recognizer->hasRecognized() || !recognizer->cancelsTouchesInView()) continue;
    for (const Ref<UITouch>& touch : event->touchesForGestureRecognizer(recognizer)) {
      // Taken already, by another recogniser or in an earlier event; going on would cancel it for
      // its view twice.
      if (touch->isCancelledForView()) continue;
      touch->setCancelledForView();
      if (touch->phase() != UITouchPhaseBegan) taken.push_back(touch);
    }
  }
  for (UITouchPhase phase : kDeliveredPhases) {
    std::vector<Ref<UITouch>> touches;
    for (const Ref<UITouch>& touch : inPhase(mine, phase)) {
      if (!touch->isCancelledForView()) touches.push_back(touch);
    }
    deliverToViews(phase, touches, event);
  }
  deliverToViews(UITouchPhaseCancelled, taken, event);
  // Comes last because the loop that takes touches from the views still needs hasRecognized().
  for (const Ref<UIGestureRecognizer>& recognizer : recognizers) recognizer->resetIfDone();
}

void UIWindow::deliverToViews(UITouchPhase phase, const std::vector<Ref<UITouch>>& touches,
                              const Ref<UIEvent>& event) {
  std::vector<Ref<UIView>> views;
  // Collects the distinct views first, so that each gets one call with all its touches of this
  // phase. Touches without a view are passed over.
  for (const Ref<UITouch>& touch : touches) {
    if (touch->view() && std::ranges::find(views, touch->view()) == views.end()) {
      views.push_back(touch->view());
    }
  }
  for (const Ref<UIView>& view : views) {
    std::vector<Ref<UITouch>> its;
    for (const Ref<UITouch>& touch : touches) {
      if (touch->view() == view) its.push_back(touch);
    }
    if (phase == UITouchPhaseBegan) view->touchesBegan_withEvent(its, event);
    if (phase == UITouchPhaseMoved) view->touchesMoved_withEvent(its, event);
    if (phase == UITouchPhaseEnded) view->touchesEnded_withEvent(its, event);
    if (phase == UITouchPhaseCancelled) view->touchesCancelled_withEvent(its, event);
  }
}
