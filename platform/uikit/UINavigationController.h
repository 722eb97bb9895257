#pragma once

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIToolbar.h"
#include "platform/uikit/UIViewController.h"

// A stack of child controllers; the top one's view fills the navigation controller's view,
// under the navigation bar, which shows the stack's navigation items below the safe area's
// top, and the toolbar (hidden until asked for), which shows the top controller's
// toolbarItems above the safe area's bottom. The bar's back button pops. Transitions are immediate.
// shouldAutorotate and supportedInterfaceOrientations are left to UIViewController's registration
// on purpose: the application may add its own methods for them to this class at run time (the
// device's category override), or subclass.
class UINavigationController : public UIViewController {
  OBJC_CLASS(UINavigationController, UIViewController);

  Ref<UINavigationController> initWithRootViewController(const Ref<UIViewController>& root);

  const std::vector<Ref<UIViewController>>& viewControllers() const {
    return childViewControllers();
  }
  // Replaces the stack; controllers that may not join (see canAdopt) are skipped.
  void setViewControllers(const std::vector<Ref<UIViewController>>& controllers);
  Ref<UIViewController> topViewController() const;
  // What the top controller presents, else the top controller.
  Ref<UIViewController> visibleViewController() const;
  // Refused like addChildViewController.
  void pushViewController_animated(const Ref<UIViewController>& controller, bool animated);
  // Null at the root: the root is never popped.
  Ref<UIViewController> popViewControllerAnimated(bool animated);
  // The controllers taken off, bottom first.
  std::vector<Ref<UIViewController>> popToRootViewControllerAnimated(bool animated);

  bool isNavigationBarHidden() const { return navigationBarHidden_; }
  void setNavigationBarHidden(bool hidden);
  void setNavigationBarHidden_animated(bool hidden, bool animated);
  // Made with the view.
  Ref<UINavigationBar> navigationBar();
  // Hidden by default.
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden);
  void setToolbarHidden_animated(bool hidden, bool animated);
  // Made with the view.
  Ref<UIToolbar> toolbar();
  // Shows the controllers' navigation items and the top one's toolbar items again (after a
  // title or the items changed).
  void refreshBar();
  // The bar's delegate: the back button pops the top controller, never the bar alone.
  bool navigationBar_shouldPopItem(Ref<UINavigationBar> bar, Ref<UINavigationItem> item);

  void loadView() override;
  // Forwards to the top controller, as containers do on the device.
  void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                          double duration) override;

 private:
  void removeChild(const Ref<UIViewController>& child);
  void stackChanged();

  void refreshToolbar();

  bool navigationBarHidden_ = false;
  Ref<UINavigationBar> navigationBar_;
  bool toolbarHidden_ = true;
  Ref<UIToolbar> toolbar_;
};
