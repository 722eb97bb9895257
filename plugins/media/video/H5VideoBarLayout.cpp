/*
 * Rebuilds the bars' constraints from the controls' hidden flags and the caller's arguments. The
 * bottom row is chained from both ends: the play button and play time hang from the left edge, the
 * full-screen, mute, comment and duration controls from the right, and the slider takes the space
 * between. The backdrop's method also places the row inside it and calls the top bar's method.
 * Flags and text widths are read at the time of the call, so doBottomBarConstraint has to run
 * again after a control is shown or hidden or a time label needs more room.
 */
#include "plugins/media/video/H5VideoBarLayout.h"

#include <algorithm>

#include "platform/uikit/UIViewConstraints.h"

namespace {

using A = UILayoutAttribute;
using M = UIConstraintMaker;

void remake(const Ref<UIView>& view, const UIViewConstraints::Block& block) {
  UIViewConstraints::remakeConstraints(view, block);
}

// The million-point limits leave the text unbounded, so this is the width the label wants for its
// current text.
CGFloat fittedWidth(const Ref<UILabel>& label) {
  return label->sizeThatFits({1e6, 1e6}).width;
}

// A control filling the row's height at a fixed width, its image view sized inside it.
void pinButton(const Ref<H5SwitchButton>& button, const Ref<UIView>& row, CGFloat width,
               const UIViewConstraints::Block& horizontal, CGSize image) {
  remake(button, [&](M& m) {
    horizontal(m);
    m.top().bottom().equalTo(row).width().equalTo(width);
  });
  remake(button->imageview(), [&](M& m) {
    m.center().equalTo(button);
    // A zero height fixes the width alone, as for the play button's {20, 0}, and leaves the height
    // to the image view.
    if (image.height > 0) {
      m.size().equalTo(image);
    } else {
      m.width().equalTo(image.width);
    }
  });
}

}  // namespace

// Callers list the views from left to right, so the result is the nearest visible neighbour on the
// right. Null means the control is the last in the row and is pinned to the row's edge instead.
// The views themselves must not be null.
Ref<UIView> H5VideoBarLayout::firstVisible(std::initializer_list<Ref<UIView>> views) const {
  for (const Ref<UIView>& view : views) {
    if (!view->isHidden()) return view;
  }
  return nullptr;
}

void H5VideoBarLayout::doBottomBarConstraint() {
  const H5VideoBarViews& v = views_;
  const Ref<UIView> row = v.bottomBarView;
  const bool play = !v.playAndPauseButton->isHidden();
  const bool progress = !v.slider->isHidden();
  if (play) {
    pinButton(v.playAndPauseButton, row, 40, [&](M& m) { m.left().equalTo(row).offset(5); },
              {20, 0});
  }
  // The slider's flag stands for the whole progress group; the two time labels' own hidden flags
  // are not read.
  if (progress) {
    remake(v.playTimeLabel, [&](M& m) {
      if (play) {
        m.left().equalTo(v.playAndPauseButton, A::Right);
      } else {
        m.left().equalTo(row).offset(5);
      }
      m.centerY().equalTo(row).width().equalTo(fittedWidth(v.playTimeLabel));
    });
    remake(v.slider, [&](M& m) {
      m.left().equalTo(v.playTimeLabel, A::Right).offset(5);
      m.right().equalTo(v.durationLabel, A::Left).offset(-5);
      m.centerY().equalTo(row);
    });
    // With the comment switch hidden and mute shown, the duration ends 5 points before the mute
    // button. With all three hidden, it ends 10 points inside the row.
    const Ref<UIView> next =
        firstVisible({v.danmuSwitchView, v.showMuteButton, v.fullScreenSwitchButton});
    remake(v.durationLabel, [&](M& m) {
      if (next != nullptr) {
        m.right().equalTo(next, A::Left).offset(-5);
      } else {
        m.right().equalTo(row).offset(-10);
      }
      m.centerY().equalTo(row).width().equalTo(fittedWidth(v.durationLabel));
    });
  }
  if (!v.danmuSwitchView->isHidden()) {
    const Ref<UIView> next = firstVisible({v.showMuteButton, v.fullScreenSwitchButton});
    remake(v.danmuSwitchView, [&](M& m) {
      if (next != nullptr) {
        m.right().equalTo(next, A::Left).offset(-5);
      } else {
        m.right().equalTo(row).offset(-10);
      }
      m.centerY().equalTo(row).size().equalTo(CGSize{50, 44});
    });
  }
  if (!v.showMuteButton->isHidden()) {
    const bool full = !v.fullScreenSwitchButton->isHidden();
    pinButton(v.showMuteButton, row, 32,
              [&](M& m) {
                if (full) {
                  m.right().equalTo(v.fullScreenSwitchButton, A::Left).offset(-5);
                } else {
                  m.right().equalTo(row).offset(-10);
                }
              },
              {24, 24});
  }
  if (!v.fullScreenSwitchButton->isHidden()) {
    pinButton(v.fullScreenSwitchButton, row, 32, [&](M& m) { m.right().equalTo(row).offset(-15); },
              {22, 22});
  }
}

void H5VideoBarLayout::doBottomBarBackViewConstraint(bool shown, bool fullScreen,
                                                     bool showControls) {
  const Ref<UIView> player = views_.player.lock();
  // Once the player is gone nothing is constrained, and the shown flags keep their last values.
  if (player == nullptr) return;
  const UIEdgeInsets insets = player->safeAreaInsets();
  // Five points of the inset are left to the play button's own offset: an inset of 44 starts the
  // row at 39 and the button at 44. The clamp keeps an inset of 0 from pushing the row out to -5.
  const CGFloat left = std::max<CGFloat>(0, insets.left - 5);
  const CGFloat right = std::max<CGFloat>(0, insets.right - 5);
  doTopBarBackViewConstraint(shown, fullScreen, showControls);
  // In full screen the backdrop also covers the bottom safe area, such as 44 + 34 = 78 points,
  // while the row keeps its 44 points at the top, above the inset.
  const CGFloat height = insets.bottom > 0 && fullScreen ? kRowHeight + insets.bottom : kRowHeight;
  remake(views_.bottomBarBackView, [&](M& m) {
    m.left().right().equalTo(player);
    if (shown) {
      m.bottom().equalTo(player).height().equalTo(height);
    } else {
      m.top().equalTo(player, A::Bottom).height().equalTo(kRowHeight);
    }
  });
  remake(views_.bottomBarView, [&](M& m) {
    m.left().equalTo(left).right().equalTo(views_.bottomBarBackView).offset(-right);
    m.top().equalTo(0).height().equalTo(kRowHeight);
  });
  bottomBarShown_ = shown;
}

void H5VideoBarLayout::doTopBarBackViewConstraint(bool shown, bool fullScreen, bool showControls) {
  const Ref<UIView> player = views_.player.lock();
  if (player == nullptr) return;
  topBarShown_ = shown && fullScreen && showControls;
  remake(views_.topView, [&](M& m) {
    // A hidden bar has no height and sits 50 points above the player. The back button and title
    // are centred on it, so they move out with it.
    m.top().equalTo(topBarShown_ ? 0 : -kTopBarHeight).left().equalTo(0);
    m.width().equalTo(player).height().equalTo(topBarShown_ ? kTopBarHeight : 0);
  });
  remake(views_.backFullButton, [&](M& m) {
    m.left().equalTo(20).centerY().equalTo(views_.topView).size().equalTo(CGSize{40, 40});
  });
  remake(views_.titleLabel, [&](M& m) {
    m.left().equalTo(views_.backFullButton, A::Right).offset(20);
    m.centerY().equalTo(views_.topView).size().equalTo(CGSize{300, 40});
  });
}
