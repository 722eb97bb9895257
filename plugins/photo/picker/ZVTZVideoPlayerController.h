// The picker's video page: one library video with a play button over the picture and a done
// button that picks exactly that video (its poster and asset). Playing hides the bars and
// the status bar; pausing, the end of the video and the application resigning active show
// them again. The player is the audio layer's; the picture shown is the video's poster.
// Main thread only.
#pragma once

#include "platform/media/AVPlayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIViewController.h"
#include "plugins/photo/picker/ZVTZAssetModel.h"

class ZVTZImagePickerController;

class ZVTZVideoPlayerController : public UIViewController {
  OBJC_CLASS(ZVTZVideoPlayerController, UIViewController);

  // Plays on, from the start when the player stands at its item's end.
  static void playFromStartWhenEnded(const Ref<AVPlayer>& player);
  // The play button of the video pages: "MMVideoPreviewPlay" (highlighted "...HL"), sending
  // playButtonClick to `target`.
  static Ref<UIButton> playButtonWithTarget(const Ref<NSObject>& target);

  Ref<ZVTZAssetModel> model;
  bool needShowStatusBar = false;
  Ref<UIImage> cover;

  void viewDidLoad() override;
  void viewWillAppear(bool animated);
  void viewWillDisappear(bool animated);
  void viewDidLayoutSubviews();
  void playButtonClick();
  void doneButtonClick();
  void pausePlayerAndShowNaviBar();

  Ref<AVPlayer> player() const { return player_; }
  // The picture under the play button (the poster: the player draws no frames).
  Ref<UIImageView> playerLayer() const { return playerLayer_; }
  Ref<UIButton> playButton() const { return playButton_; }
  Ref<UIView> toolBar() const { return toolBar_; }
  Ref<UIButton> doneButton() const { return doneButton_; }

 private:
  Ref<ZVTZVideoPlayerController> me();
  Ref<ZVTZImagePickerController> picker() const;
  void configMoviePlayer();
  void playerItemArrived(const Ref<AVPlayerItem>& item);
  void configPlayButton();
  void configBottomToolBar();
  void setBarsHidden(bool hidden);
  void callDelegateMethod();

  Ref<AVPlayer> player_;
  Ref<UIImageView> playerLayer_;
  Ref<UIButton> playButton_;
  Ref<UIView> toolBar_;
  Ref<UIButton> doneButton_;
  UIStatusBarStyle savedStyle_ = UIStatusBarStyleDefault;
};
