// A video page of the picker's preview: the poster under a play button. Playing hides the
// page's bars (through the single-tap block); pausing, the end of the video, a scroll of the
// preview and the application resigning active bring them back. Given another model, the cell
// drops its player and stops hearing the old item's end. Main thread only.
#pragma once

#include "platform/media/AVPlayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "plugins/photo/picker/ZVTZAssetPreviewCell.h"

class ZVTZVideoPreviewCell : public ZVTZAssetPreviewCell {
  OBJC_CLASS(ZVTZVideoPreviewCell, ZVTZAssetPreviewCell);

  void configSubviews() override;
  void setModel(const Ref<ZVTZAssetModel>& model) override;
  void photoPreviewCollectionViewDidScroll() override;
  void layoutSubviews() override;
  void playButtonClick();
  void pausePlayerAndShowNaviBar();

  Ref<AVPlayer> player() const { return player_; }
  // The picture (the poster: the player draws no frames).
  Ref<UIImageView> playerLayer() const { return playerLayer_; }
  Ref<UIButton> playButton() const { return playButton_; }
  Ref<UIImage> cover;

 private:
  Ref<ZVTZVideoPreviewCell> me();
  void configMoviePlayer();
  void playerItemArrived(const Ref<ZVTZAssetModel>& model, const Ref<AVPlayerItem>& item);
  void configPlayButton();

  Ref<AVPlayer> player_;
  Ref<UIImageView> playerLayer_;
  Ref<UIButton> playButton_;
  // From a play tap to the pause (by a tap, a scroll, the item's end or the application
  // resigning): the player has already stopped by itself when its item's end is told.
  bool playing_ = false;
};
