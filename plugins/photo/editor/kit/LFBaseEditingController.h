// The editor's base screen: black, with the finish and cancel title colours the tool bars
// reuse, a progress HUD and a short information message. It must be shown inside a
// navigation controller; without one that is logged (the device's assertion would end the
// process). Main thread only.
#pragma once

#include <string>

#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

class LFBaseEditingController : public UIViewController {
  OBJC_CLASS(LFBaseEditingController, UIViewController);

  Ref<NSObject> init() override;
  virtual Ref<LFBaseEditingController> initWithOrientation(UIInterfaceOrientation orientation);
  ~LFBaseEditingController() override;

  UIInterfaceOrientation orientation() const { return orientation_; }
  Ref<UIColor> oKButtonTitleColorNormal() const { return okColor_; }
  Ref<UIColor> cancelButtonTitleColorNormal() const { return cancelColor_; }

  void showProgressHUD();
  void hideProgressHUD();
  bool isShowingProgressHUD() const { return hud_ != nullptr; }
  // Shown for 1.5 s over the screen.
  void showInfoMessage(const std::string& text);

  // Every visible text of the editor, through the host localizer.
  static std::string LFME_localizedStringForKey(const std::string& key);

  void loadView() override;
  void viewDidLoad() override;
  // Hidden when the application window has a bottom safe-area inset.
  bool prefersStatusBarHidden() const override;

 private:
  UIInterfaceOrientation orientation_ = UIInterfaceOrientationPortrait;
  Ref<UIColor> okColor_;
  Ref<UIColor> cancelColor_;
  Ref<UIView> hud_;
};
