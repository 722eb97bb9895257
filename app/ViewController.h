#pragma once

#include "platform/uikit/UIViewController.h"

// The root web container: its view holds every page the host shows. It answers the host's
// status-bar, full-screen and home-indicator requests (forwarded by the application
// delegate) and reports memory warnings and rotations to the engine.
class ViewController : public UIViewController {
  OBJC_CLASS(ViewController, UIViewController);

  Ref<NSObject> init() override;
  void viewDidLoad() override;

  // The engine's delegate requests.
  bool getStatusBarHidden() const;
  void setStatusBarHidden(bool hidden);
  long getStatusBarStyle() const { return preferredStatusBarStyle(); }
  void setStatusBarStyle(long style);
  void setHomeIndicatorAutoHidden(bool hidden);
  void wantsFullScreen(bool full);

  bool prefersStatusBarHidden() const override;
  UIStatusBarStyle preferredStatusBarStyle() const override { return statusBarStyle_; }
  UIStatusBarAnimation preferredStatusBarUpdateAnimation() const override { return 1; }
  bool prefersHomeIndicatorAutoHidden() const override { return zv_homeIndicatorAutoHidden_; }
  bool shouldAutorotate() const override { return true; }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override;
  bool shouldAutorotateToInterfaceOrientation(long orientation) const;
  void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                          double duration) override;
  void didReceiveMemoryWarning() override;

  // The one place that shows or hides the status bar.
  void zv_setStatusBarHidden(bool hidden);

  bool isFullScreen() const { return isFullScreen_; }
  bool showLoadingView() const { return showLoadingView_; }
  bool statusBarHiddenNotBecauseOfFullScreen() const {
    return statusBarHiddenNotBecauseOfFullScreen_;
  }
  bool zv_homeIndicatorAutoHidden() const { return zv_homeIndicatorAutoHidden_; }

 private:
  void showSyncDebugToast();

  bool isFullScreen_ = false;
  long statusBarStyle_ = 0;
  bool showLoadingView_ = false;
  bool statusBarHiddenNotBecauseOfFullScreen_ = false;
  bool zv_homeIndicatorAutoHidden_ = false;
};
