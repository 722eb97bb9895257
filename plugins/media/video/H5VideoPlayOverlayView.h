#pragma once

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

class H5VideoPlayOverlayView;

// Who hears the replay button: the player view.
class H5VideoPlayOverlayDelegate {
 public:
  virtual ~H5VideoPlayOverlayDelegate() = default;
  virtual void onClickRepeatPlay() = 0;
};

// The overlay in the middle of a player: the seek-time text during a drag, and the replay
// button with the video's length under it once playback ended. Its pieces are made on first
// use; an existing label keeps its text until it is updated.
class H5VideoPlayOverlayView : public UIView {
  OBJC_CLASS(H5VideoPlayOverlayView, UIView);

  Ref<UIView> initWithFrame(CGRect frame) override;
  // Held weakly; a delegate that is no H5VideoPlayOverlayDelegate hears nothing.
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }

  void initProgressViewWithText(const std::string& text);
  void updateProgress(const std::string& text);
  void hideProgressView();
  void initRepeatViewWithText(const std::string& text);
  void hideRepeatView();
  void layoutSubviews() override;

  Ref<UILabel> infoLabel() const { return infoLabel_; }
  Ref<UIButton> playButton() const { return playButton_; }
  Ref<UILabel> playDuration() const { return playDuration_; }
  double cornerRadius() const { return cornerRadius_; }

 private:
  void tapRepeat();

  WeakRef<NSObject> delegate_;
  Ref<UILabel> infoLabel_;
  Ref<UIButton> playButton_;
  Ref<UILabel> playDuration_;
  CGSize infoSize_{};
  double cornerRadius_ = 4;
};
