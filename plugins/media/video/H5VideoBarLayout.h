// Where the player's bars go, as constraints: the bottom row's controls from left to right
// (play, time, slider, duration | comments, mute, full screen), the backdrop that holds the
// row, shown at the player's bottom edge or hidden just below it, and the top bar shown at
// the top in full screen only. The player owns the views; this only constrains them. Main
// thread only.
#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISlider.h"
#include "plugins/media/video/H5DanmuSwitchView.h"
#include "plugins/media/video/H5SwitchButton.h"

struct H5VideoBarViews {
  WeakRef<UIView> player;
  Ref<UIView> topView;
  Ref<UIButton> backFullButton;
  Ref<UILabel> titleLabel;
  Ref<UIView> bottomBarBackView;
  Ref<UIView> bottomBarView;
  Ref<H5SwitchButton> playAndPauseButton;
  Ref<H5SwitchButton> showMuteButton;
  Ref<UILabel> playTimeLabel;
  Ref<UILabel> durationLabel;
  Ref<UISlider> slider;
  Ref<H5DanmuSwitchView> danmuSwitchView;
  Ref<H5SwitchButton> fullScreenSwitchButton;
};

class H5VideoBarLayout {
 public:
  static constexpr CGFloat kRowHeight = 44;
  static constexpr CGFloat kTopBarHeight = 50;

  explicit H5VideoBarLayout(H5VideoBarViews views) : views_(std::move(views)) {}
  const H5VideoBarViews& views() const { return views_; }

  // The row's visible controls; hidden ones keep the constraints they had.
  void doBottomBarConstraint();
  // The backdrop (and the top bar with the same flag).
  void doBottomBarBackViewConstraint(bool shown, bool fullScreen, bool showControls);
  void doTopBarBackViewConstraint(bool shown, bool fullScreen, bool showControls);
  // Whether the backdrop's constraints place it inside the player.
  bool bottomBarShown() const { return bottomBarShown_; }
  bool topBarShown() const { return topBarShown_; }

 private:
  Ref<UIView> firstVisible(std::initializer_list<Ref<UIView>> views) const;

  H5VideoBarViews views_;
  bool bottomBarShown_ = false;
  bool topBarShown_ = false;
};
