#pragma once

#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIView.h"

class UIViewController;

// A window, hidden until made key and visible, as on the device. The application lists it
// from its creation; the application and the window hold each other weakly and strongly in
// that order only (whoever made the window owns it).
class UIWindow : public UIView {
  OBJC_CLASS(UIWindow, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;

  Ref<UIViewController> rootViewController() const { return rootViewController_; }
  // A visible window shows the new root's view at once, in place of the old one.
  void setRootViewController(Ref<UIViewController> controller);
  // Shows the window, makes it the application's key window and loads and shows the root
  // view controller's view, sized to the window.
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  // The device's insets for the current interface orientation.
  UIEdgeInsets safeAreaInsets() const override;
  // Sizes the window to the screen and the root view to the window (after a rotation).
  void fitToScreen();

  // Delivers a touch event: a touch going down is hit-tested and given the recognisers of the
  // hit view and its ancestors; each recogniser sees its touches first, then the hit views
  // get theirs unless a recogniser took them (touchesCancelled then).
  void sendEvent(const Ref<UIEvent>& event);
  // The application.
  Ref<UIResponder> nextResponder() const override;

  // The appearance the window forces on what it shows; unspecified follows the system (light
  // here). The key window's decides how dynamic colours resolve when drawn.
  UIUserInterfaceStyle overrideUserInterfaceStyle() const { return overrideStyle_; }
  void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style);

 private:
  void showRootView();
  void attachTouch(const Ref<UITouch>& touch);
  void deliverToViews(UITouchPhase phase, const std::vector<Ref<UITouch>>& touches,
                      const Ref<UIEvent>& event);

  Ref<UIViewController> rootViewController_;
  UIUserInterfaceStyle overrideStyle_ = UIUserInterfaceStyleUnspecified;
};
