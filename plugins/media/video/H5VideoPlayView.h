// The video player core: one view playing one source inside a page, with its engine, its
// playback control, its controls and its comment layer; it reports to a delegate (the page's
// player context). `WXH5VideoPlayView` is the variant for native-rendered pages; the
// differences are switches on `isNativePage`. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/MVRCoreAppFrame.h"
#include "host/MVRNView.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/CADisplayLink.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITapGestureRecognizer.h"
#include "platform/uikit/UITouch.h"
#include "plugins/media/video/H5DanmakuManager.h"
#include "plugins/media/video/H5DanmuSwitchView.h"
#include "plugins/media/video/H5SwitchButton.h"
#include "plugins/media/video/H5UIDirectionGestureRecognizer.h"
#include "plugins/media/video/H5VideoBarLayout.h"
#include "plugins/media/video/H5VideoPlayOverlayView.h"
#include "plugins/media/video/H5VideoPlaySetting.h"
#include "plugins/media/video/H5VideoPlayViewDelegate.h"
#include "plugins/media/video/H5VideoPosterLoader.h"
#include "plugins/media/video/H5VideoTipView.h"

class H5VideoPlayView : public MVRNView, public H5VideoPlayOverlayDelegate {
  OBJC_CLASS(H5VideoPlayView, MVRNView);

  using Json = nlohmann::ordered_json;

  static constexpr long kTicksPerSecond = 4;
  static constexpr double kHideBarSeconds = 8;
  static constexpr double kBarAnimationSeconds = 0.3;
  static constexpr double kLoopDelaySeconds = 1;

  ~H5VideoPlayView() override;

  Ref<H5VideoPlayView> initWithFrame_withSetting_withStyles(CGRect frame,
                                                            const Ref<H5VideoPlaySetting>& setting,
                                                            const Json& styles);
  // The delegate must implement H5VideoPlayViewDelegate; held weakly.
  void setDelegate(const Ref<NSObject>& delegate) { delegate_ = delegate; }
  const Ref<H5VideoPlaySetting>& setting() const { return setting_; }
  bool isNativePage() const { return setting_ != nullptr && setting_->isNativePage(); }

  void play();
  bool __play();
  void pause();
  void __pause();
  void stop();
  void seek(float seconds);
  void playbackReate(float rate);
  void prepareAutoPlay();
  void onLayout_();
  void appDidEnterBackground();
  void appDidEnterPlayground();
  void zv_setHidden(bool hidden);
  void setControlValue_forKey(const Json& value, const std::string& key);
  void sendDanmaku(const Json& danmaku);
  void __sendDanmaku(const Json& danmaku);
  void appendDuma(const Json& list);
  void clearDanmaku();
  Ref<H5DanmakuManager> danmakuManager();
  void destroy();
  void onClickRepeatPlay() override;

  // Engine notifications.
  void loadStateDidChange();
  void mediaIsPreparedToPlayDidChange();
  void moviePlayBackStateDidChange();
  void moviePlayBackDidFinish(int reason);

  // Controls.
  static std::string foramtStringByPosition(long seconds);
  void resetUI();
  void activeUI();
  void videoPlayerisPlaying();
  void doVideoPlayStop();
  void showBuffuingView();
  void dismissBuffuingView();
  void onClickPlayPauseSwitchButton();
  void onClickisMuteSwitchButton();
  void onDanmuSwitchViewValueChanged();
  void onSliderTouchDown();
  void onSliderValueChange();
  void onSliderTouchUp();
  void manualSliderValueStart();
  void manualSliderValueEnd();

  // Touches.
  void singleTap(const Ref<UIGestureRecognizer>& recognizer);
  void doubleTap(const Ref<UIGestureRecognizer>& recognizer);
  bool gestureRecognizer_shouldReceiveTouch(const Ref<UIGestureRecognizer>& recognizer,
                                            const Ref<UITouch>& touch);
  bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
      const Ref<UIGestureRecognizer>& recognizer, const Ref<UIGestureRecognizer>& other);
  // value + 1.5 x (delta / reference x max), kept within [min, max]: a swipe across the whole
  // reference length moves one and a half times the range.
  static float newValue_deltaValue_deltaReferenceValue_minValue_maxValue(float value, float delta,
                                                                         float reference, float min,
                                                                         float max);
  // Horizontal: seeks (not on streams); vertical in full screen: the screen's brightness
  // (started in the left half) or the volume.
  void directionGesture(const Ref<UIGestureRecognizer>& recognizer);
  void addGestrueControl();
  Ref<H5UIDirectionGestureRecognizer> directionGestureRecognizer() const {
    return directionGesture_;
  }
  float lastSlideProgress() const { return lastSlideProgress_; }
  Ref<UITapGestureRecognizer> tapGesture() const { return tapGesture_; }
  Ref<UITapGestureRecognizer> doubleGesture() const { return doubleGesture_; }

  // Bars.
  void showBar();
  void hideBar();
  void hideBarDelay();
  void cancelHideBar();
  void showTopBar();
  void hideTopBar();
  void showBottomBar();
  void hideBottomBar();
  void doConstraintAnimation();
  void doBottomBarConstraint();
  void updateLayout() { doBottomBarConstraint(); }
  bool isFullScreen() const { return isFullScreen_; }
  const H5VideoBarLayout& barLayout() const { return *barLayout_; }

  // Full screen: the player moves into the key window and the interface turns to the
  // direction's orientation (1 landscape left, 2 landscape right, 3 the landscape the device
  // is not in, anything else portrait); a second request leaves it.
  struct FullScreenTarget {
    long orientation;
    unsigned long mask;  // the host's temporary orientation
  };
  static FullScreenTarget fullScreenTarget(long direction, long deviceOrientation);
  void requestFullScreen(long direction);
  void exitFullScreen();
  void exitFullScreenForjs();
  void transformWithOrientation(long orientation);
  void setFullScreenLayout(long orientation);
  void setExitFullScreenLayout();
  void transformWithOrientationWithExitFullScreen(long saved);
  // Native-rendered pages: the container goes back among its siblings at `index`, after the
  // turn back when there is one.
  void transformWithOrientationWithExitFullScreen_index(long saved, long index);
  static Ref<UIWindow> hostWindow();
  // The shared tips, in the player while it is full screen.
  static Ref<H5VideoTipView> volumeView();
  static Ref<H5VideoTipView> brightnessView();
  // The page's frame, told not to lay itself out while a player is full screen in mode 3.
  void setAppFrame(const Ref<MVRCoreAppFrame>& frame) { appFrame_ = frame; }
  long oldinterfaceOrientation() const { return oldinterfaceOrientation_; }
  long afterInterfaceOrientation() const { return afterInterfaceOrientation_; }

  const Ref<MoviePlayerController>& videoPlayer() const { return videoPlayer_; }
  bool isStreamVideo() const { return isStreamVideo_; }
  bool isPlaying() const { return isPlaying_; }
  bool isFirst() const { return isFirst_; }
  bool isPlayError() const { return isPlayError_; }
  bool isShowBuffingView() const { return isShowBuffingView_; }
  const Json& dumaLists() const { return dumaLists_; }
  Ref<H5SwitchButton> playAndPauseButton() const { return playAndPauseButton_; }
  Ref<H5SwitchButton> showMuteButton() const { return showMuteButton_; }
  Ref<H5SwitchButton> fullScreenSwitchButton() const { return fullScreenSwitchButton_; }
  Ref<UISlider> slider() const { return slider_; }
  Ref<UILabel> playTimeLabel() const { return playTimeLabel_; }
  Ref<UILabel> durationLabel() const { return durationLabel_; }
  Ref<H5DanmuSwitchView> danmuSwitchView() const { return danmuSwitchView_; }
  Ref<H5VideoPlayOverlayView> videoPlayOverlayView();
  Ref<UIButton> centerPlayButton() const { return centerPlayButton_; }
  Ref<UIImageView> thumbImageView() const { return thumbImageView_; }
  Ref<CADisplayLink> displayLink() const { return displayLink_; }
  H5VideoPlayViewDelegate* delegate() const;

 protected:
  void creationSequence(const Ref<H5VideoPlaySetting>& setting);

 private:
  void buildBars();
  void initTopBar();
  void addTaps();
  void wireSlider();
  void setUpBottomBar();
  void initOtherView();
  void createThumbImageView();
  void createPlayView();
  void destroyPlayView();
  void observeApplication();
  long displayDuration() const;
  void runDisplayLink();
  void pauseDisplayLink();
  void cleanDisplayLink();
  void flushQueuedComments();
  bool flagValue(const Json& value, bool& flag) const;
  void applyObjectFit();
  void loadPoster();
  void wireFullScreenButtons();
  void preventFrameLayout(bool prevent);
  void handBackFullScreen();
  void seekPan(const H5UIDirectionGestureRecognizer& pan);
  void brightnessPan(const H5UIDirectionGestureRecognizer& pan);
  void volumePan(const H5UIDirectionGestureRecognizer& pan);
  void endPan(const H5UIDirectionGestureRecognizer& pan);
  bool seeksByPan() const;

  Ref<H5VideoPlaySetting> setting_;
  WeakRef<NSObject> delegate_;
  Ref<MoviePlayerController> videoPlayer_;
  Ref<NSObject> observer_;
  bool isStreamVideo_ = false;
  bool isPlayError_ = false;
  bool isFirst_ = true;
  bool isPlaying_ = false;
  bool restorePlay_ = false;
  bool isPlayLoopRun_ = false;
  bool isPlayAfterShow_ = false;
  bool isShowBuffingView_ = false;
  bool lockAutoUpdateSlider_ = false;
  bool destroyed_ = false;
  std::function<void()> seekPostionBlock_;
  Json dumaLists_;
  Ref<H5DanmakuManager> danmakuManager_;
  long timerCount_ = 0;
  Ref<CADisplayLink> displayLink_;
  std::unique_ptr<H5VideoBarLayout> barLayout_;
  Ref<UITapGestureRecognizer> tapGesture_;
  Ref<UITapGestureRecognizer> doubleGesture_;
  Ref<H5UIDirectionGestureRecognizer> directionGesture_;
  unsigned long hideBarGeneration_ = 0;
  float lastSlideProgress_ = 0;
  bool isFullScreen_ = false;
  long oldinterfaceOrientation_ = 3;
  long afterInterfaceOrientation_ = 0;
  WeakRef<MVRCoreAppFrame> appFrame_;
  Ref<UIView> topView_;
  Ref<UIButton> backFullButton_;
  Ref<UILabel> titleLabel_;
  Ref<UIView> bottomBarBackView_;
  Ref<UIView> bottomBarView_;
  Ref<H5SwitchButton> playAndPauseButton_;
  Ref<H5SwitchButton> showMuteButton_;
  Ref<H5SwitchButton> fullScreenSwitchButton_;
  Ref<UILabel> playTimeLabel_;
  Ref<UILabel> durationLabel_;
  Ref<UISlider> slider_;
  Ref<H5DanmuSwitchView> danmuSwitchView_;
  Ref<H5VideoPlayOverlayView> videoPlayOverlayView_;
  Ref<UIButton> centerPlayButton_;
  Ref<UIImageView> thumbImageView_;
  Ref<H5VideoPosterLoader> posterLoader_;
};
