#include "platform/uikit/UIWindow.h"

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDeviceSettings.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"

OBJC_IMPLEMENT(UIWindow) {
  builder.method<&UIWindow::rootViewController>("rootViewController")
      .method<&UIWindow::setRootViewController>("setRootViewController:")
      .method<&UIWindow::makeKeyAndVisible>("makeKeyAndVisible")
      .method<&UIWindow::makeKeyWindow>("makeKeyWindow")
      .method<&UIWindow::isKeyWindow>("isKeyWindow");
}

Ref<UIView> UIWindow::initWithFrame(CGRect frame) {
  UIView::initWithFrame(frame);
  setHidden(true);
  auto window = std::static_pointer_cast<UIWindow>(shared_from_this());
  UIApplication::sharedApplication()->addWindow(window);
  return window;
}

void UIWindow::setRootViewController(Ref<UIViewController> controller) {
  if (controller == rootViewController_) return;
  if (rootViewController_ != nullptr && rootViewController_->isViewLoaded()) {
    rootViewController_->view()->removeFromSuperview();
  }
  rootViewController_ = std::move(controller);
  if (!isHidden()) showRootView();
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  makeKeyWindow();
  showRootView();
  UIApplication::sharedApplication()->updateStatusBarAppearance();
}

void UIWindow::makeKeyWindow() {
  UIApplication::sharedApplication()->setKeyWindow(
      std::static_pointer_cast<UIWindow>(shared_from_this()));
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
  if (rootViewController_ != nullptr && rootViewController_->isViewLoaded()) {
    rootViewController_->view()->setFrame(bounds());
  }
}

void UIWindow::showRootView() {
  if (rootViewController_ == nullptr) return;
  Ref<UIView> view = rootViewController_->view();
  view->setFrame(bounds());
  addSubview(view);
}
