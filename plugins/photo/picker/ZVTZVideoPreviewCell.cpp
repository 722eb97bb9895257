/*
 * Takes a video page from a model to a playing video. A new model tears the old player down and
 * asks for the poster and the player item separately; the page can play once the item is there.
 * Both answers carry the model they were asked for, so a late one for an earlier model is ignored.
 * Taps, scrolls, the item's end and the application resigning active share one pause routine, and
 * `playing_` keeps the tap block paired: one call at the start, one at the pause.
 */
#include "plugins/photo/picker/ZVTZVideoPreviewCell.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "plugins/photo/picker/ZVTZImageManager.h"
#include "plugins/photo/picker/ZVTZImagePickerResources.h"
#include "plugins/photo/picker/ZVTZVideoPlayerController.h"

OBJC_IMPLEMENT(ZVTZVideoPreviewCell) {
  builder.method<&ZVTZVideoPreviewCell::playButtonClick>("playButtonClick");
}

namespace {

using Texts = ZVTZImagePickerResources;

}  // namespace

Ref<ZVTZVideoPreviewCell> ZVTZVideoPreviewCell::me() {
  return std::static_pointer_cast<ZVTZVideoPreviewCell>(shared_from_this());
}

void ZVTZVideoPreviewCell::configSubviews() {
  WeakRef<ZVTZVideoPreviewCell> weak = me();
  // No sender is named, so the notification is heard whoever posts it. The block holds the cell
  // weakly and does not keep it alive.
  NSNotificationCenter::defaultCenter().addObserver(
      shared_from_this(), UIApplicationWillResignActiveNotification, nullptr, [weak](const auto&) {
        if (auto cell = weak.lock()) cell->pausePlayerAndShowNaviBar();
      });
}

void ZVTZVideoPreviewCell::setModel(const Ref<ZVTZAssetModel>& model) {
  ZVTZAssetPreviewCell::setModel(model);
  configMoviePlayer();
}

void ZVTZVideoPreviewCell::configMoviePlayer() {
  if (player_ != nullptr) {
    // Must come before `player_` is dropped, since the old item is reached through it. Naming the
    // item leaves the resign-active observer in place.
    NSNotificationCenter::defaultCenter().removeObserver(
        shared_from_this(), AVPlayerItemDidPlayToEndTimeNotification, player_->currentItem());
    player_->pause();
    player_ = nullptr;
    // Cleared without calling the tap block: a change of model does not touch the bars.
    playing_ = false;
  }
  if (playerLayer_ != nullptr) playerLayer_->removeFromSuperview();
  playerLayer_ = nullptr;
  cover = nullptr;
  if (model_ == nullptr) return;
  auto manager = ZVTZImageManager::manager();
  WeakRef<ZVTZVideoPreviewCell> weak = me();
  const auto model = model_;
  manager->getPhotoWithAsset_completion(
      model->asset, [weak, model](Ref<UIImage> photo, auto, bool) {
        auto cell = weak.lock();
        // If the cell went from model A to model B, A's photo finds `model_` equal to B and is
        // dropped. A null photo leaves the cover already set.
        if (cell == nullptr || cell->model_ != model || photo == nullptr) return;
        cell->cover = photo;
        // When the photo comes before the item there is no view yet; it waits in `cover` and
        // `playerItemArrived` uses it.
        if (cell->playerLayer_ != nullptr) cell->playerLayer_->setImage(photo);
      });
  manager->getVideoWithAsset_completion(model->asset, [weak, model](Ref<AVPlayerItem> item, auto) {
    // The cell's state belongs to the main thread, so the item is handed over there whichever
    // thread the answer came on.
    dispatch_async(dispatch_get_main_queue(), [weak, model, item] {
      if (auto cell = weak.lock()) cell->playerItemArrived(model, item);
    });
  });
}

// An item for a model the cell no longer shows is dropped.
void ZVTZVideoPreviewCell::playerItemArrived(const Ref<ZVTZAssetModel>& model,
                                             const Ref<AVPlayerItem>& item) {
  // The second test drops a repeated answer for the same model, which would otherwise add a second
  // player, poster and observer.
  if (model != model_ || player_ != nullptr) return;
  player_ = AVPlayer::playerWithPlayerItem(item);
  playerLayer_ = objc_new<UIImageView>();
  playerLayer_->setBackgroundColor(UIColor::blackColor());
  playerLayer_->setContentMode(UIViewContentModeScaleAspectFit);
  playerLayer_->setImage(cover);
  // Index 0 puts the poster behind the other subviews, so it cannot cover the play button.
  insertSubview_atIndex(playerLayer_, 0);
  configPlayButton();
  WeakRef<ZVTZVideoPreviewCell> weak = me();
  NSNotificationCenter::defaultCenter().addObserver(
      shared_from_this(), AVPlayerItemDidPlayToEndTimeNotification, item, [weak](const auto&) {
        if (auto cell = weak.lock()) cell->pausePlayerAndShowNaviBar();
      });
  setNeedsLayout();
}

void ZVTZVideoPreviewCell::configPlayButton() {
  if (playButton_ != nullptr) playButton_->removeFromSuperview();
  playButton_ = ZVTZVideoPlayerController::playButtonWithTarget(shared_from_this());
  addSubview(playButton_);
}

void ZVTZVideoPreviewCell::layoutSubviews() {
  ZVTZAssetPreviewCell::layoutSubviews();
  const CGSize size = bounds().size;
  if (playerLayer_ != nullptr) playerLayer_->setFrame(bounds());
  // In a cell 568 points high the button starts at 64 and is 460 high, ending at 524, which leaves
  // 44 points free below it.
  if (playButton_ != nullptr) playButton_->setFrame({{0, 64}, {size.width, size.height - 108}});
}

void ZVTZVideoPreviewCell::playButtonClick() {
  if (player_ == nullptr) return;
  if (playing_) return pausePlayerAndShowNaviBar();
  ZVTZVideoPlayerController::playFromStartWhenEnded(player_);
  // Set before the block runs, so a pause asked for from inside the block takes effect.
  playing_ = true;
  playButton_->setImage_forState(nullptr, UIControlStateNormal);
  UIApplication::sharedApplication()->setStatusBarHidden(true);
  if (singleTapGestureBlock) singleTapGestureBlock();
}

void ZVTZVideoPreviewCell::pausePlayerAndShowNaviBar() {
  // Without the `playing_` test a scroll over an idle page would call the tap block with no start
  // before it.
  if (player_ == nullptr || !playing_) return;
  playing_ = false;
  player_->pause();
  playButton_->setImage_forState(Texts::imageNamedFromMyBundle("MMVideoPreviewPlay"),
                                 UIControlStateNormal);
  if (singleTapGestureBlock) singleTapGestureBlock();
}

void ZVTZVideoPreviewCell::photoPreviewCollectionViewDidScroll() {
  pausePlayerAndShowNaviBar();
}
