/*
 * Shows and plays one library video and reports it as picked. viewDidLoad starts two separate
 * requests, one for the poster and one for the player item, which may finish in either order, so
 * each result is stored and applied to whatever exists by then. The item's arrival creates the
 * player, the poster view and the controls. From then on playButtonClick and
 * pausePlayerAndShowNaviBar switch between playing with hidden bars and pausing with visible ones.
 * doneButtonClick closes the page where needed and hands over to callDelegateMethod.
 */
#include "plugins/photo/picker/ZVTZVideoPlayerController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDelegateSend.h"
#include "platform/uikit/UINavigationItem.h"
#include "plugins/photo/picker/ZVTZCommonTools.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerController.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"

OBJC_IMPLEMENT(ZVTZVideoPlayerController) {
  using S = ZVTZVideoPlayerController;
  // The two click names must match the selector strings given to the buttons below, since a tap is
  // sent by name.
  builder.method<&S::viewWillAppear>("viewWillAppear:")
      .method<&S::viewWillDisappear>("viewWillDisappear:")
      .method<&S::playButtonClick>("playButtonClick")
      .method<&S::doneButtonClick>("doneButtonClick")
      .method<&S::pausePlayerAndShowNaviBar>("pausePlayerAndShowNaviBar");
}

namespace {

using Texts = ZVTZImagePickerResources;

// The player's clock and the item's duration come from different sources; a position this
// close to the end is the end.
constexpr double kEndTolerance = 1e-3;

}  // namespace

void ZVTZVideoPlayerController::playFromStartWhenEnded(const Ref<AVPlayer>& player) {
  auto item = player->currentItem();
  // A duration of 0 or less is not treated as an end. For a duration of 10, position 9.9995 lies
  // past 9.999 and rewinds, while 9.5 plays on from where it is.
  if (item != nullptr && item->duration() > 0 &&
      player->currentTime() >= item->duration() - kEndTolerance) {
    player->seekToTime_completionHandler(0, nullptr);
  }
  player->play();
}

Ref<ZVTZVideoPlayerController> ZVTZVideoPlayerController::me() {
  return std::static_pointer_cast<ZVTZVideoPlayerController>(shared_from_this());
}

// Null when the page is not inside a ZVTZImagePickerController, so callers test the result.
Ref<ZVTZImagePickerController> ZVTZVideoPlayerController::picker() const {
  return std::dynamic_pointer_cast<ZVTZImagePickerController>(navigationController());
}

void ZVTZVideoPlayerController::viewDidLoad() {
  // Read before playback can hide the status bar; pausing uses it to decide whether the bar comes
  // back.
  needShowStatusBar = !UIApplication::sharedApplication()->isStatusBarHidden();
  view()->setBackgroundColor(UIColor::blackColor());
  if (auto picker = this->picker()) navigationItem()->setTitle(picker->previewBtnTitleStr);
  configMoviePlayer();
  // Held weakly so that the registered block does not keep the page alive.
  WeakRef<ZVTZVideoPlayerController> weak = me();
  NSNotificationCenter::defaultCenter().addObserver(
      shared_from_this(), UIApplicationWillResignActiveNotification, nullptr, [weak](const auto&) {
        if (auto page = weak.lock()) page->pausePlayerAndShowNaviBar();
      });
}

void ZVTZVideoPlayerController::configMoviePlayer() {
  // Without a model no player is made, and the play and pause methods return at once.
  if (model == nullptr) return;
  auto manager = ZVTZImageManager::manager();
  WeakRef<ZVTZVideoPlayerController> weak = me();
  manager->getPhotoWithAsset_completion(model->asset,
                                        [weak](Ref<UIImage> photo, auto, bool degraded) {
                                          auto page = weak.lock();
                                          // A degraded poster is ignored, so the cover handed over
                                          // on done is the final picture.
                                          if (page == nullptr || photo == nullptr || degraded)
                                            return;
                                          // Stored first because the poster view and done button
                                          // may not exist yet; playerItemArrived and
                                          // configBottomToolBar read it when they create them.
                                          page->cover = photo;
                                          if (page->playerLayer_ != nullptr)
                                            page->playerLayer_->setImage(photo);
                                          if (page->doneButton_ != nullptr)
                                            page->doneButton_->setEnabled(true);
                                        });
  manager->getVideoWithAsset_completion(model->asset, [weak](Ref<AVPlayerItem> item, auto) {
    // The rest builds views, so it is moved to the main queue whatever thread the item arrives on.
    dispatch_async(dispatch_get_main_queue(), [weak, item] {
      if (auto page = weak.lock()) page->playerItemArrived(item);
    });
  });
}

void ZVTZVideoPlayerController::playerItemArrived(const Ref<AVPlayerItem>& item) {
  // A second delivery is dropped; it would add another set of views and another observer.
  if (player_ != nullptr) return;
  player_ = AVPlayer::playerWithPlayerItem(item);
  playerLayer_ = objc_new<UIImageView>();
  playerLayer_->setContentMode(UIViewContentModeScaleAspectFit);
  playerLayer_->setFrame(view()->bounds());
  playerLayer_->setImage(cover);
  view()->addSubview(playerLayer_);
  // The play button comes before the tool bar because configBottomToolBar passes it to the
  // picker's configuration block. Both are added after the poster and so lie above it.
  configPlayButton();
  configBottomToolBar();
  WeakRef<ZVTZVideoPlayerController> weak = me();
  // Filtered by this item, so the end of a video in another player does not pause this page.
  NSNotificationCenter::defaultCenter().addObserver(
      shared_from_this(), AVPlayerItemDidPlayToEndTimeNotification, item, [weak](const auto&) {
        if (auto page = weak.lock()) page->pausePlayerAndShowNaviBar();
      });
  // The new controls have no frames yet, so they are placed now without waiting for a layout pass.
  viewDidLayoutSubviews();
}

Ref<UIButton> ZVTZVideoPlayerController::playButtonWithTarget(const Ref<NSObject>& target) {
  auto button = UIButton::buttonWithType(UIButtonTypeCustom);
  button->setImage_forState(Texts::imageNamedFromMyBundle("MMVideoPreviewPlay"),
                            UIControlStateNormal);
  button->setImage_forState(Texts::imageNamedFromMyBundle("MMVideoPreviewPlayHL"),
                            UIControlStateHighlighted);
  button->addTarget_action_forControlEvents(target, sel_registerName("playButtonClick"),
                                            UIControlEventTouchUpInside);
  return button;
}

void ZVTZVideoPlayerController::configPlayButton() {
  playButton_ = playButtonWithTarget(shared_from_this());
  view()->addSubview(playButton_);
}

void ZVTZVideoPlayerController::configBottomToolBar() {
  toolBar_ = objc_new<UIView>();
  toolBar_->setBackgroundColor(
      UIColor::colorWithRed_green_blue_alpha(34.0 / 255, 34.0 / 255, 34.0 / 255, 0.7));
  doneButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
  doneButton_->titleLabel()->setFont(UIFont::systemFontOfSize(16));
  // Disabled until the poster is there, as the cover is part of what done hands over.
  doneButton_->setEnabled(cover != nullptr);
  doneButton_->addTarget_action_forControlEvents(
      shared_from_this(), sel_registerName("doneButtonClick"), UIControlEventTouchUpInside);
  auto picker = this->picker();
  if (picker != nullptr) {
    doneButton_->setTitle_forState(picker->doneBtnTitleStr, UIControlStateNormal);
    doneButton_->setTitleColor_forState(picker->oKButtonTitleColorNormal, UIControlStateNormal);
    doneButton_->setTitleColor_forState(picker->oKButtonTitleColorDisabled, UIControlStateDisabled);
  } else {
    doneButton_->setTitle_forState(Texts::zvtz_localizedStringForKey("Done"), UIControlStateNormal);
    doneButton_->setTitleColor_forState(
        UIColor::colorWithRed_green_blue_alpha(83.0 / 255, 179.0 / 255, 17.0 / 255, 1),
        UIControlStateNormal);
  }
  toolBar_->addSubview(doneButton_);
  view()->addSubview(toolBar_);
  if (picker != nullptr && picker->videoPreviewPageUIConfigBlock) {
    // Called last so that the picker's own settings win over the defaults above.
    picker->videoPreviewPageUIConfigBlock(playButton_, toolBar_, doneButton_);
  }
}

void ZVTZVideoPlayerController::viewDidLayoutSubviews() {
  auto picker = this->picker();
  const CGSize size = view()->bounds().size;
  const double navigation = picker != nullptr ? picker->navigationBar()->frame().size.height : 0;
  const double top = ZVTZCommonTools::tz_statusBarHeight() + navigation;
  // In a 390 by 844 view with top 88 and bottom 78, the play button starts at y 88 and is 844 - 88
  // - 78 = 678 high, and the done button starts at x 390 - 44 - 12 = 334.
  const double bottom = ZVTZCommonTools::tz_isIPhoneX() ? 78 : 44;
  // Layout can run before the player item arrives, hence the null tests on the views.
  if (playerLayer_ != nullptr) playerLayer_->setFrame(view()->bounds());
  if (toolBar_ != nullptr) toolBar_->setFrame({{0, size.height - bottom}, {size.width, bottom}});
  if (doneButton_ != nullptr) doneButton_->setFrame({{size.width - 44 - 12, 0}, {44, 44}});
  if (playButton_ != nullptr) {
    playButton_->setFrame({{0, top}, {size.width, size.height - top - bottom}});
  }
  if (picker != nullptr && picker->videoPreviewPageDidLayoutSubviewsBlock && toolBar_ != nullptr) {
    picker->videoPreviewPageDidLayoutSubviewsBlock(playButton_, toolBar_, doneButton_);
  }
}

void ZVTZVideoPlayerController::viewWillAppear(bool) {
  auto application = UIApplication::sharedApplication();
  // Pairs with viewWillDisappear, which puts this style back.
  savedStyle_ = application->statusBarStyle();
  application->setStatusBarStyle(UIStatusBarStyleLightContent);
}

// The device hides the picker's box once the page has gone; the stand-in tells only of the
// page going, so it is hidden then.
void ZVTZVideoPlayerController::viewWillDisappear(bool) {
  UIApplication::sharedApplication()->setStatusBarStyle(savedStyle_);
  if (auto picker = this->picker()) picker->hideProgressHUD();
}

void ZVTZVideoPlayerController::playButtonClick() {
  if (player_ == nullptr) return;
  // A rate other than 0 means playing, so the same button starts and pauses.
  if (player_->rate() != 0) return pausePlayerAndShowNaviBar();
  playFromStartWhenEnded(player_);
  setBarsHidden(true);
  // The image goes but the button stays in place, so a tap on the picture still reaches it and
  // pauses.
  playButton_->setImage_forState(nullptr, UIControlStateNormal);
  UIApplication::sharedApplication()->setStatusBarHidden(true);
}

// Reached from the button, the end of the video and the application resigning active, so it may
// run while the player is already paused.
void ZVTZVideoPlayerController::pausePlayerAndShowNaviBar() {
  if (player_ == nullptr) return;
  player_->pause();
  setBarsHidden(false);
  playButton_->setImage_forState(Texts::imageNamedFromMyBundle("MMVideoPreviewPlay"),
                                 UIControlStateNormal);
  if (needShowStatusBar) UIApplication::sharedApplication()->setStatusBarHidden(false);
}

void ZVTZVideoPlayerController::setBarsHidden(bool hidden) {
  if (toolBar_ != nullptr) toolBar_->setHidden(hidden);
  if (auto picker = this->picker()) picker->setNavigationBarHidden(hidden);
}

void ZVTZVideoPlayerController::doneButtonClick() {
  // The enabled test also covers direct calls: nothing is handed over before the poster arrives.
  if (doneButton_ == nullptr || !doneButton_->isEnabled()) return;
  // A strong reference, so the page lives until the dismissal has finished and callDelegateMethod
  // has run.
  auto page = me();
  if (auto picker = this->picker()) {
    picker->showProgressHUD_(false);
    // With autoDismiss the delegate hears of the video after the picker has closed; otherwise it
    // is told at once and the picker stays up.
    if (picker->autoDismiss) {
      picker->dismissViewControllerAnimated_completion(true,
                                                       [page] { page->callDelegateMethod(); });
    } else {
      callDelegateMethod();
    }
  } else {
    dismissViewControllerAnimated_completion(true, [page] { page->callDelegateMethod(); });
  }
  // Both controls are put out of use after the hand-over starts, so a second tap on done does not
  // report the video twice.
  if (playButton_ != nullptr) playButton_->setHidden(true);
  doneButton_->setEnabled(false);
}

void ZVTZVideoPlayerController::callDelegateMethod() {
  auto picker = this->picker();
  if (picker == nullptr || model == nullptr) return;
  // The delegate is told first and the block after it; when both are set, both run. The original
  // photo flag is passed as false for a video.
  UIDelegateTell(picker->pickerDelegate(),
                 "imagePickerController:didFinishPickingVideo:sourceAssets:isSelectOriginalPhoto:",
                 Ref<NSObject>(picker), Ref<NSObject>(cover), Ref<NSObject>(model->asset), false);
  if (picker->didFinishPickingVideoHandle) picker->didFinishPickingVideoHandle(cover, model->asset);
}
