// The bottom bar of the crop tool: cancel on the left, confirm on the right, and between
// them reset, rotate and aspect ratio. It draws its buttons once it is laid out in a
// superview, keeps two switches and reports each press to its delegate, which answers the
// runtime protocol LFClipToolbarDelegate ("lf_clipToolbarDidCancel:" and the like, each
// taking the bar). The data source may answer "lf_clipToolbarCanRotate:" and
// "lf_clipToolbarCanAspectRatio:" ("B@:@"). Whenever the asset service's option carries a
// fixed crop size the reset button is enabled. Main thread only.
#pragma once

#include "platform/uikit/UIButton.h"

class LFClipToolbar : public UIView {
  OBJC_CLASS(LFClipToolbar, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;

  WeakRef<NSObject> delegate;
  WeakRef<NSObject> dataSource;

  bool enableReset() const { return enableReset_; }
  void setEnableReset(bool enable);
  bool selectAspectRatio() const { return selectAspectRatio_; }
  void setSelectAspectRatio(bool select);
  CGRect clickViewRect() const { return clickViewRect_; }
  Ref<UIColor> oKButtonTitleColorNormal() const { return okColor_; }

  Ref<UIButton> resetButton() const { return resetButton_.lock(); }
  Ref<UIButton> clampButton() const { return clampButton_.lock(); }
  bool isBuildPending() const { return buildPending_; }

  // The buttons are built on the first layout inside a superview (the frame and the data
  // source must be set by then).
  void layoutSubviews() override;

  void clippingCancel(const Ref<UIButton>& button);
  void clippingReset(const Ref<UIButton>& button);
  void clippingRotate(const Ref<UIButton>& button);
  void clippingClamp(const Ref<UIButton>& button);
  void clippingOk(const Ref<UIButton>& button);

  // The icons: white, or in the highlight colour.
  Ref<UIImage> createRotateImageWithHighlighted(bool highlighted) const;
  Ref<UIImage> createRotateCWImageWithHighlighted(bool highlighted) const;
  Ref<UIImage> createResetImageWithHighlighted(bool highlighted) const;
  Ref<UIImage> createClampImageWithHighlighted(bool highlighted) const;

 private:
  void customInit();
  Ref<UIButton> addButton(CGRect frame, const Ref<UIImage>& normal, const Ref<UIImage>& highlighted,
                          void (LFClipToolbar::*action)(const Ref<UIButton>&));
  void press(const Ref<UIButton>& button, const char* selector);
  bool ask(const char* selector) const;

  bool enableReset_ = false;
  bool selectAspectRatio_ = false;
  CGRect clickViewRect_{};
  Ref<UIColor> okColor_;
  Ref<UIImage> resetImage_, resetImage_HL_;
  Ref<UIImage> rotateCCWImage_, rotateCCWImage_HL_;
  Ref<UIImage> clampCCWImage_, clampCCWImage_HL_;
  WeakRef<UIButton> resetButton_;
  WeakRef<UIButton> clampButton_;
  bool buildPending_ = true;
};
