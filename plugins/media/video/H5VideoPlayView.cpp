/*
 * Runs one video player: the engine, its control bars, gestures, comments and full-screen moves.
 * Construction builds the bars, then the engine, then the gestures; after that, engine
 * notifications drive the play flag, the display link and the reports to a weakly held delegate.
 * stop() throws the engine away and builds a new one from the same settings, so code must expect
 * videoPlayer_ to be null or replaced. A seek asked for while not playing waits in
 * seekPostionBlock_ until the engine reports playing. destroy() ends it, and delayed blocks hold
 * the view weakly.
 */
#include "plugins/media/video/H5VideoPlayView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/KJDevice.h"
#include "host/MVRCore.h"
#include "host/NXPluginParamHelper.h"
#include "host/WXConvert.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIColorCSS.h"
#include "platform/media/AVAudioSession.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/media/video/H5VideoBrightnessView.h"
#include "plugins/media/video/H5VideoBundle.h"
#include "plugins/media/video/H5VideoEngineSetup.h"
#include "plugins/media/video/H5VideoVolumeView.h"
#include "plugins/media/video/WXH5DanmakuManager.h"

// These names are looked up at run time. "directionGesture:" has to stay as it is, because
// addGestrueControl asks for that selector by text.
OBJC_IMPLEMENT(H5VideoPlayView) {
  builder.method<&H5VideoPlayView::play>("play")
      .method<&H5VideoPlayView::pause>("pause")
      .method<&H5VideoPlayView::stop>("stop")
      .method<&H5VideoPlayView::clearDanmaku>("clearDanmaku")
      .method<&H5VideoPlayView::destroy>("destroy")
      .method<&H5VideoPlayView::onClickRepeatPlay>("onClickRepeatPlay")
      .method<&H5VideoPlayView::onLayout_>("onLayout_")
      .method<&H5VideoPlayView::gestureRecognizer_shouldReceiveTouch>(
          "gestureRecognizer:shouldReceiveTouch:")
      .method<
          &H5VideoPlayView::gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer>(
          "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:")
      .method<&H5VideoPlayView::directionGesture>("directionGesture:")
      .method<&H5VideoPlayView::requestFullScreen>("requestFullScreen:")
      .method<&H5VideoPlayView::exitFullScreenForjs>("exitFullScreenForjs");
}

namespace {

using Reader = NXPluginParamHelper;
constexpr const char* kResetTime = "0:00:00";
// Small enough that whole seconds fit a long even where that type has 32 bits.
constexpr double kLongestSeconds = 1e9;

// Page numbers may be anything a double holds; the controls work in whole seconds.
double boundedSeconds(double seconds) {
  // NaN and infinity become 0; converting them to an integer would be undefined.
  return std::isfinite(seconds) ? std::clamp(seconds, -kLongestSeconds, kLongestSeconds) : 0;
}
long wholeSeconds(double seconds) {
  // The cast cuts towards zero, so callers that want rounding add 0.5 first.
  return static_cast<long>(boundedSeconds(seconds));
}

Ref<UILabel> timeLabel() {
  Ref<UILabel> label = objc_new<UILabel>();
  label->initWithFrame({});
  label->setTextColor(UIColor::whiteColor());
  label->setFont(UIFont::systemFontOfSize(12));
  label->setText(kResetTime);
  // Measured while it holds the long reset text, so usual times such as 01:05 are shorter than the
  // measured width.
  label->sizeToFit();
  return label;
}

Ref<H5SwitchButton> switchButton(const char* offImage, const char* onImage) {
  Ref<H5SwitchButton> button = objc_new<H5SwitchButton>();
  button->initWithFrame({{0, 0}, {40, 44}});
  button->setOffImage(H5VideoBundle::imageNamed(offImage));
  button->setOnImage(H5VideoBundle::imageNamed(onImage));
  return button;
}

}  // namespace

H5VideoPlayView::~H5VideoPlayView() {
  // A run loop keeps an added display link alive until it is invalidated, so it must be stopped
  // here when the view goes away without destroy().
  if (displayLink_ != nullptr) displayLink_->invalidate();
  if (observer_ != nullptr) NSNotificationCenter::defaultCenter().removeObserver(observer_);
}

Ref<H5VideoPlayView> H5VideoPlayView::initWithFrame_withSetting_withStyles(
    CGRect frame, const Ref<H5VideoPlaySetting>& setting, const Json& styles) {
  initWithFrame(frame);
  setStyles(styles.is_object() ? styles : Json::object());
  // A null setting is replaced by a default record, so the methods below can dereference setting_
  // without a check.
  creationSequence(setting != nullptr ? setting : objc_new<H5VideoPlaySetting>());
  return std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
}

// The order matters. setting_ and observer_ are read by the steps after them, createPlayView
// switches the mute button that buildBars makes, doBottomBarConstraint needs barLayout_, and the
// poster in initOtherView is skipped while there is no engine.
void H5VideoPlayView::creationSequence(const Ref<H5VideoPlaySetting>& setting) {
  setClipsToBounds(true);
  setBackgroundColor(UIColor::blackColor());
  // Comments given at creation wait in the queue until playback is started. The call also makes
  // the queue an array when there are none.
  appendDuma(setting->danmuList);
  setting_ = setting;
  observer_ = objc_new<NSObject>();
  buildBars();
  createPlayView();
  setUpBottomBar();
  doBottomBarConstraint();
  initOtherView();
  addTaps();
  observeApplication();
  isFirst_ = true;
  isPlayLoopRun_ = false;
}

// Null when the delegate is gone or does not implement the interface. The pointer owns nothing, so
// use it at once and ask again for a later call.
H5VideoPlayViewDelegate* H5VideoPlayView::delegate() const {
  const Ref<NSObject> strong = delegate_.lock();
  return dynamic_cast<H5VideoPlayViewDelegate*>(strong.get());
}

void H5VideoPlayView::initTopBar() {
  topView_ = objc_new<UIView>();
  // Starts above the top edge with no height, out of sight until the bar layout places it.
  topView_->initWithFrame({{0, -50}, {bounds().size.width, 0}});
  topView_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.2));
  backFullButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
  backFullButton_->setImage_forState(H5VideoBundle::imageNamed("MorvaneApi.bundle/back_barbutton"),
                                     UIControlStateNormal);
  titleLabel_ = objc_new<UILabel>();
  titleLabel_->initWithFrame({{0, 0}, {300, 30}});
  titleLabel_->setTextColor(UIColor::whiteColor());
  titleLabel_->setText(setting_->title.value_or(""));
  topView_->addSubview(backFullButton_);
  topView_->addSubview(titleLabel_);
  addSubview(topView_);
}

void H5VideoPlayView::wireSlider() {
  // The slider belongs to this view and keeps its handlers, so they hold the view weakly to avoid
  // a cycle.
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  const auto on = [&](void (H5VideoPlayView::*action)(), UIControlEvents events) {
    slider_->addHandler_forControlEvents(
        [weak, action](const Ref<UIControl>&, UIControlEvents) {
          if (const auto view = weak.lock()) (view.get()->*action)();
        },
        events);
  };
  on(&H5VideoPlayView::onSliderTouchDown, UIControlEventTouchDown);
  on(&H5VideoPlayView::onSliderValueChange, UIControlEventValueChanged);
  // Release outside the slider and cancellation count as the end of a drag too. Without them
  // lockAutoUpdateSlider_ would stay set and the slider would stop following playback.
  on(&H5VideoPlayView::onSliderTouchUp,
     UIControlEventTouchUpInside | UIControlEventTouchUpOutside | UIControlEventTouchCancel);
}

void H5VideoPlayView::buildBars() {
  initTopBar();
  bottomBarBackView_ = objc_new<UIView>();
  // Placed just below the bottom edge: for a view 200 high its top is at 200. singleTap reads this
  // same position to tell whether the bar is hidden.
  bottomBarBackView_->initWithFrame({{0, bounds().size.height}, {bounds().size.width, 44}});
  bottomBarBackView_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.2));
  bottomBarView_ = objc_new<UIView>();
  bottomBarView_->initWithFrame({{0, 0}, {bounds().size.width, 44}});
  bottomBarBackView_->addSubview(bottomBarView_);
  playAndPauseButton_ =
      switchButton("ZVNXVideo.bundle/player_play", "ZVNXVideo.bundle/player_stop");
  showMuteButton_ =
      switchButton("ZVNXVideo.bundle/video_ic_muteon", "ZVNXVideo.bundle/video_ic_muteoff");
  fullScreenSwitchButton_ =
      switchButton("ZVNXVideo.bundle/full_screen", "ZVNXVideo.bundle/exitfullscreen");
  playTimeLabel_ = timeLabel();
  durationLabel_ = timeLabel();
  slider_ = objc_new<UISlider>();
  slider_->initWithFrame({{0, 0}, {0, 30}});
  slider_->setThumbImage_forState(H5VideoBundle::imageNamed("ZVNXVideo.bundle/slider_thumb"),
                                  UIControlStateNormal);
  if (isNativePage()) {
    slider_->setMaximumTrackTintColor(UIColor::lightGrayColor());
    slider_->setMinimumTrackTintColor(UIColor::colorWithRed_green_blue_alpha(0.2, 0.2, 0.8, 1));
  } else {
    slider_->setMaximumTrackTintColor(
        UIColor::colorWithRed_green_blue_alpha(158.0 / 255, 158.0 / 255, 158.0 / 255, 0.8));
    slider_->setMinimumTrackTintColor(UIColor::whiteColor());
  }
  // Dragging makes no sense before the media is known; the prepared or first playing report
  // enables it.
  slider_->setEnabled(false);
  danmuSwitchView_ = objc_new<H5DanmuSwitchView>();
  danmuSwitchView_->initWithFrame({{0, 0}, {50, 44}});
  danmuSwitchView_->setSelected(true);
  for (const Ref<UIView>& view : std::vector<Ref<UIView>>{
           playAndPauseButton_, showMuteButton_, playTimeLabel_, durationLabel_, slider_,
           danmuSwitchView_, fullScreenSwitchButton_}) {
    bottomBarView_->addSubview(view);
  }
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  playAndPauseButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (const auto view = weak.lock()) view->onClickPlayPauseSwitchButton();
      },
      UIControlEventTouchUpInside);
  showMuteButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (const auto view = weak.lock()) view->onClickisMuteSwitchButton();
      },
      UIControlEventTouchUpInside);
  danmuSwitchView_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (const auto view = weak.lock()) view->onDanmuSwitchViewValueChanged();
      },
      UIControlEventValueChanged);
  wireSlider();
  wireFullScreenButtons();
  addSubview(bottomBarBackView_);
  // Built last because it is handed the bar views themselves, and they must exist by now.
  barLayout_ = std::make_unique<H5VideoBarLayout>(H5VideoBarViews{
      std::static_pointer_cast<UIView>(shared_from_this()), topView_, backFullButton_, titleLabel_,
      bottomBarBackView_, bottomBarView_, playAndPauseButton_, showMuteButton_, playTimeLabel_,
      durationLabel_, slider_, danmuSwitchView_, fullScreenSwitchButton_});
}

void H5VideoPlayView::setUpBottomBar() {
  bottomBarBackView_->setHidden(!setting_->isShowControls);
  playAndPauseButton_->setHidden(!setting_->isShowPlayBtn);
  showMuteButton_->setHidden(!setting_->isShowMuteBtn);
  for (const Ref<UIView>& view :
       std::vector<Ref<UIView>>{playTimeLabel_, durationLabel_, slider_}) {
    view->setHidden(!setting_->isShowProgress);
  }
  fullScreenSwitchButton_->setHidden(!setting_->isShowFullscreenBtn);
  // The comment switch needs both options: comments enabled and the button asked for.
  danmuSwitchView_->setHidden(!(setting_->enableDanmu && setting_->isShowDanmuBtn));
}

void H5VideoPlayView::initOtherView() {
  // With autoplay neither poster nor centre button is made, so centerPlayButton_ can stay null for
  // good and its users have to check.
  if (setting_->isAutoplay) return;
  if (setting_->poster && !setting_->poster->empty()) createThumbImageView();
  centerPlayButton_ = UIButton::buttonWithType(UIButtonTypeSystem);
  centerPlayButton_->setFrame(
      {{(bounds().size.width - 64) / 2, (bounds().size.height - 64) / 2}, {64, 64}});
  centerPlayButton_->setHidden(!setting_->isShowCenterPlayBtn);
  centerPlayButton_->setImage_forState(H5VideoBundle::imageNamed("ZVNXVideo.bundle/player_play"),
                                       UIControlStateNormal);
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  centerPlayButton_->addHandler_forControlEvents(
      [weak](const Ref<UIControl>&, UIControlEvents) {
        if (const auto view = weak.lock()) {
          // The shared click handler decides from the bar button's state, so that state is set to
          // on before the handler runs.
          view->playAndPauseButton_->setOn(true);
          view->onClickPlayPauseSwitchButton();
        }
      },
      UIControlEventTouchUpInside);
  addSubview(centerPlayButton_);
}

void H5VideoPlayView::createThumbImageView() {
  // Made at most once, and not before the engine exists.
  if (setting_->isAutoplay || thumbImageView_ != nullptr || videoPlayer_ == nullptr) return;
  thumbImageView_ = objc_new<UIImageView>();
  thumbImageView_->initWithFrame({{0, 0}, bounds().size});
  thumbImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                       UIViewAutoresizingFlexibleHeight);
  applyObjectFit();
  // Index 1 puts the poster above the engine's view, which sits at 0, and below the bars.
  insertSubview_atIndex(thumbImageView_, 1);
  loadPoster();
}

void H5VideoPlayView::loadPoster() {
  if (thumbImageView_ == nullptr || !setting_->poster) return;
  const Ref<MVRCore> core = MVRCore::Instance();
  // Kept in a member; loading another poster replaces the loader of the previous one.
  posterLoader_ = H5VideoPosterLoader::h5Video_setImageUrl(
      thumbImageView_, *setting_->poster, core == nullptr ? nullptr : core->currentApp());
}

void H5VideoPlayView::applyObjectFit() {
  // The engine and the poster get the same fit, so the picture does not jump when the poster gives
  // way to the video. Values other than 1 and 2 mean aspect fit.
  const long fit = setting_->objectFit;
  if (videoPlayer_ != nullptr) {
    videoPlayer_->setScalingMode(fit == 1   ? MovieScalingMode::fill
                                 : fit == 2 ? MovieScalingMode::aspectFill
                                            : MovieScalingMode::aspectFit);
  }
  if (thumbImageView_ != nullptr) {
    thumbImageView_->setContentMode(fit == 1   ? UIViewContentModeScaleToFill
                                    : fit == 2 ? UIViewContentModeScaleAspectFill
                                               : UIViewContentModeScaleAspectFit);
  }
}

void H5VideoPlayView::createPlayView() {
  const Ref<AVAudioSession> session = AVAudioSession::sharedInstance();
  // The session is made active before its output volume is read for the engine's starting volume.
  session->setActive_error(true, nullptr);
  float volume = session->outputVolume();
  // This may write to setting_: a null URL becomes the empty text.
  const H5VideoEngineSetup setup = H5VideoEngineSetup::forSetting(*setting_);
  isStreamVideo_ = setup.isStreamVideo;
  videoPlayer_ = MoviePlayerController::playerWithContentURL(setup.contentURL, setup.options);
  applyObjectFit();
  if (setting_->isMuted) {
    showMuteButton_->setOn(true);
    volume = 0;
  }
  videoPlayer_->setPlaybackVolume(volume);
  const Ref<MoviePlayerView> engineView = videoPlayer_->view();
  engineView->setBackgroundColor(UIColor::blackColor());
  engineView->setFrame(bounds());
  engineView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                  UIViewAutoresizingFlexibleHeight);
  // stop() runs this again when the bars and overlay are already in place; index 0 keeps the new
  // video beneath them.
  insertSubview_atIndex(engineView, 0);

  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
  // The observers are tied to this engine object, so after a rebuild the old engine's
  // notifications do not reach the view.
  center.addObserver(observer_, MoviePlayerLoadStateDidChangeNotification, videoPlayer_,
                     [weak](const Ref<NSNotification>&) {
                       if (const auto view = weak.lock()) view->loadStateDidChange();
                     });
  center.addObserver(observer_, MoviePlayerPlaybackDidFinishNotification, videoPlayer_,
                     [weak](const Ref<NSNotification>& note) {
                       // A missing reason reads as -1, which matches no case in
                       // moviePlayBackDidFinish and is ignored.
                       const int reason = note->userInfo().value("reason", -1);
                       if (const auto view = weak.lock()) view->moviePlayBackDidFinish(reason);
                     });
  center.addObserver(observer_, MoviePlayerIsPreparedToPlayDidChangeNotification, videoPlayer_,
                     [weak](const Ref<NSNotification>&) {
                       if (const auto view = weak.lock()) view->mediaIsPreparedToPlayDidChange();
                     });
  center.addObserver(observer_, MoviePlayerPlaybackStateDidChangeNotification, videoPlayer_,
                     [weak](const Ref<NSNotification>&) {
                       if (const auto view = weak.lock()) view->moviePlayBackStateDidChange();
                     });
  // The audio session is shared and outlives the engine, so destroyPlayView must remove this
  // observation. Otherwise each stop() would add another one.
  session->addObserver_forKeyPath(
      observer_, "outputVolume",
      [weak](const std::string&, const Ref<NSObject>&, const nlohmann::ordered_json& change) {
        const auto view = weak.lock();
        // While muted, the volume keys must not bring the sound back.
        if (view == nullptr || view->videoPlayer_ == nullptr || view->setting_->isMuted) return;
        view->videoPlayer_->setPlaybackVolume(change.value("new", 1.0F));
      });
}

// Undoes createPlayView and leaves the view usable, so that stop() can build a new engine straight
// after.
void H5VideoPlayView::destroyPlayView() {
  // On other pages the display link stays; its tick copes with a null engine.
  if (isNativePage()) cleanDisplayLink();
  if (videoPlayer_ != nullptr) {
    videoPlayer_->shutdown();
    videoPlayer_->view()->removeFromSuperview();
    // Limited to this engine: the application observers share observer_ and must survive a stop().
    // It has to run before the pointer is cleared.
    NSNotificationCenter::defaultCenter().removeObserver(observer_, "", videoPlayer_);
  }
  videoPlayer_ = nullptr;
  isStreamVideo_ = false;
  timerCount_ = 0;
  AVAudioSession::sharedInstance()->removeObserver_forKeyPath(observer_, "outputVolume");
}

void H5VideoPlayView::observeApplication() {
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
  // The trigger is losing the active state, which also happens without going to the background,
  // for example when a system alert appears.
  center.addObserver(observer_, UIApplicationWillResignActiveNotification, nullptr,
                     [weak](const Ref<NSNotification>&) {
                       if (const auto view = weak.lock()) view->appDidEnterBackground();
                     });
  center.addObserver(observer_, UIApplicationDidBecomeActiveNotification, nullptr,
                     [weak](const Ref<NSNotification>&) {
                       if (const auto view = weak.lock()) view->appDidEnterPlayground();
                     });
}

void H5VideoPlayView::destroy() {
  // A second call does nothing. The flag is set before the teardown so that code reached during
  // it, and blocks still waiting, can see that the player is closed.
  if (destroyed_) return;
  destroyed_ = true;
  handBackFullScreen();
  cleanDisplayLink();
  NSNotificationCenter::defaultCenter().removeObserver(observer_);
  if (danmakuManager_ != nullptr) danmakuManager_->destroy();
  destroyPlayView();
  // A waiting seek has no engine to act on any more.
  seekPostionBlock_ = nullptr;
  removeFromSuperview();
}

// Engine notifications.

void H5VideoPlayView::loadStateDidChange() {
  if (videoPlayer_ == nullptr) return;
  const MovieLoadState state = videoPlayer_->loadState();
  // Exact equality: with a further bit set, such as stalled, the tests below run instead. Here the
  // poster gives way to the video, and the loading indicator is left to the playing report.
  if (state == (MovieLoadStatePlayable | MovieLoadStatePlaythroughOK)) {
    if (thumbImageView_ != nullptr && !thumbImageView_->isHidden())
      thumbImageView_->setHidden(true);
    return;
  }
  if ((state & MovieLoadStatePlaythroughOK) != 0) {
    dismissBuffuingView();
  } else if ((state & MovieLoadStateStalled) != 0) {
    showBuffuingView();
    if (auto* target = delegate()) target->playerViewBuffering(*this);
  }
}

long H5VideoPlayView::displayDuration() const {
  // A duration given by the page wins and is cut to whole seconds. The engine's own is rounded:
  // 61.6 becomes 62.
  if (setting_->duration > 0) return wholeSeconds(setting_->duration);
  if (videoPlayer_ == nullptr) return 0;
  return wholeSeconds(videoPlayer_->duration() + 0.5);
}

void H5VideoPlayView::mediaIsPreparedToPlayDidChange() {
  // A live stream has no length to show or seek in, so the progress pieces go away whatever the
  // page asked for.
  if (isStreamVideo_) {
    for (const Ref<UIView>& view :
         std::vector<Ref<UIView>>{durationLabel_, slider_, playTimeLabel_}) {
      view->setHidden(true);
    }
    slider_->setEnabled(false);
    return;
  }
  slider_->setEnabled(true);
  slider_->setMinimumValue(0);
  // The slider runs in seconds, so its value can be passed to seek() directly.
  slider_->setMaximumValue(static_cast<float>(displayDuration()));
  durationLabel_->setText(foramtStringByPosition(displayDuration()));
  // Brings back pieces a stream may have hidden, but not against the page's own option.
  if (setting_->isShowProgress) {
    for (const Ref<UIView>& view :
         std::vector<Ref<UIView>>{durationLabel_, slider_, playTimeLabel_}) {
      view->setHidden(false);
    }
  }
}

void H5VideoPlayView::moviePlayBackStateDidChange() {
  if (videoPlayer_ == nullptr) return;
  switch (videoPlayer_->playbackState()) {
    // Stopped and interrupted leave isPlaying_ as it was; paused clears it.
    case MoviePlaybackState::stopped:
      pauseDisplayLink();
      break;
    case MoviePlaybackState::playing: {
      dismissBuffuingView();
      // Must be set before the initial seek below, because seek() goes straight to the engine only
      // while this is true.
      isPlaying_ = true;
      runDisplayLink();
      // True for the first playing report after creation or after resetUI. A resume after a pause
      // therefore does not jump back to the initial time.
      if (!isPlayLoopRun_) {
        isPlayLoopRun_ = true;
        if (setting_->initialTime > 0)
          seek(static_cast<float>(boundedSeconds(setting_->initialTime)));
        slider_->setEnabled(true);
      }
      // On native-rendered pages a waiting seek stays queued unless the engine itself says it is
      // playing and the source is no live stream. Other pages run it right away.
      const bool runPending = !isNativePage() || (videoPlayer_->isPlaying() && !isStreamVideo_);
      if (runPending && seekPostionBlock_) {
        // Taken out and cleared before it runs, so it cannot run twice and a seek stored meanwhile
        // is not wiped.
        const std::function<void()> pending = std::move(seekPostionBlock_);
        seekPostionBlock_ = nullptr;
        pending();
      }
      break;
    }
    case MoviePlaybackState::paused:
      pauseDisplayLink();
      dismissBuffuingView();
      isPlaying_ = false;
      break;
    case MoviePlaybackState::interrupted:
      pauseDisplayLink();
      dismissBuffuingView();
      break;
    case MoviePlaybackState::seekingForward:
    case MoviePlaybackState::seekingBackward:
      break;
  }
}

void H5VideoPlayView::moviePlayBackDidFinish(int reason) {
  switch (static_cast<MovieFinishReason>(reason)) {
    case MovieFinishReason::ended:
      // Panning stays off after the end until play() turns it on again.
      directionGesture_->setEnabled(false);
      dismissBuffuingView();
      playAndPauseButton_->setOn(false);
      // A stream that ends gets no replay overlay, no loop and no "ended" report.
      if (!isStreamVideo_) doVideoPlayStop();
      isPlaying_ = false;
      timerCount_ = 0;
      pauseDisplayLink();
      break;
    case MovieFinishReason::error:
      pauseDisplayLink();
      dismissBuffuingView();
      playAndPauseButton_->setOn(false);
      if (auto* target = delegate()) target->playerView_playerError(*this, nullptr);
      // Tells the next __play() to rebuild the engine before starting it.
      isPlayError_ = true;
      timerCount_ = 0;
      break;
    case MovieFinishReason::userExited:
      pauseDisplayLink();
      timerCount_ = 0;
      break;
  }
}

// Playback control.

void H5VideoPlayView::play() {
  directionGesture_->setEnabled(true);
  // The button shows playing only if an engine was there to start.
  if (__play()) {
    if (videoPlayOverlayView_ != nullptr) videoPlayOverlayView_->hideRepeatView();
    if (centerPlayButton_ != nullptr) centerPlayButton_->setHidden(true);
    playAndPauseButton_->setOn(true);
  }
  // An explicit play settles the matter, so showing the view later must not start it again.
  isPlayAfterShow_ = false;
}

// Shared by play() and the bar button. Without an engine it reports an error and returns false;
// otherwise it returns true and reports play, even if the engine was already running.
bool H5VideoPlayView::__play() {
  if (videoPlayer_ == nullptr) {
    if (auto* target = delegate()) {
      target->playerView_playerError(
          *this, NSError::errorWithDomain("NSURLErrorDomain", -1, "file not found"));
    }
    return false;
  }
  if (videoPlayOverlayView_ != nullptr) videoPlayOverlayView_->hideRepeatView();
  if (centerPlayButton_ != nullptr) centerPlayButton_->setHidden(true);
  if (!videoPlayer_->isPlaying()) {
    // After an error the engine is replaced, not reused. The flag is cleared first so the rebuild
    // happens once.
    if (isPlayError_) {
      isPlayError_ = false;
      stop();
    }
    if (!videoPlayer_->isPreparedToPlay()) {
      showBuffuingView();
      videoPlayer_->prepareToPlay();
    }
    videoPlayer_->play();
    // Must follow the possible stop() above, which sets it to true again. While it is false, later
    // layout passes do not autoplay.
    isFirst_ = false;
  }
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  // Waiting comments go out one main-loop turn later, after the caller has finished.
  dispatch_async(dispatch_get_main_queue(), [weak] {
    if (const auto view = weak.lock()) view->flushQueuedComments();
  });
  if (auto* target = delegate()) target->playerViewPlay(*this);
  return true;
}

void H5VideoPlayView::flushQueuedComments() {
  if (destroyed_) return;
  // The queue is emptied before sending, so comments added meanwhile wait for the next flush.
  const Json queued = std::exchange(dumaLists_, Json::array());
  for (const Json& danmaku : queued) __sendDanmaku(danmaku);
}

void H5VideoPlayView::pause() {
  playAndPauseButton_->setOn(false);
  __pause();
  // An explicit pause cancels the resume that zv_setHidden may have planned.
  isPlayAfterShow_ = false;
}

// The pause is reported even when there is no engine.
void H5VideoPlayView::__pause() {
  dismissBuffuingView();
  if (videoPlayer_ != nullptr) videoPlayer_->pause();
  if (auto* target = delegate()) target->playerViewPause(*this);
}

// Ends with a fresh, idle engine built from the present settings, not with none. resetUI also sets
// isFirst_, so with autoplay on the next layout pass starts playback again.
void H5VideoPlayView::stop() {
  resetUI();
  destroyPlayView();
  createPlayView();
  isPlayAfterShow_ = false;
}

// While playing, the engine is moved at once. Otherwise the position is stored and run by the next
// playing report; a second call before that replaces the first.
void H5VideoPlayView::seek(float seconds) {
  if (isPlaying_ && videoPlayer_ != nullptr) {
    showBuffuingView();
    videoPlayer_->setCurrentPlaybackTime(seconds);
    return;
  }
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  // The page kind is copied in, so the block can choose its path without locking the view.
  // Ordinary pages apply the seek one main-loop turn later, native-rendered pages immediately.
  seekPostionBlock_ = [weak, seconds, native = isNativePage()] {
    const auto apply = [weak, seconds] {
      const auto view = weak.lock();
      if (view != nullptr && view->videoPlayer_ != nullptr) {
        view->videoPlayer_->setCurrentPlaybackTime(seconds);
      }
    };
    if (!native) {
      dispatch_async(dispatch_get_main_queue(), apply);
      return;
    }
    if (const auto view = weak.lock()) view->showBuffuingView();
    apply();
  };
}

void H5VideoPlayView::playbackReate(float rate) {
  if (videoPlayer_ != nullptr) videoPlayer_->setPlaybackRate(rate);
}

// isFirst_ keeps repeated layout passes from restarting a video the user has paused.
void H5VideoPlayView::prepareAutoPlay() {
  if (isFirst_ && setting_->isAutoplay) play();
}

void H5VideoPlayView::onLayout_() {
  if (videoPlayer_ != nullptr) videoPlayer_->view()->setFrame(bounds());
  if (auto* target = delegate()) target->onLayout_(*this);
  // Comes last, so autoplay starts once the view and its container have been placed.
  prepareAutoPlay();
}

void H5VideoPlayView::appDidEnterBackground() {
  // restorePlay_ records that the application, not the user, stopped playback. Together the two
  // flags make a repeated notification harmless.
  if (!isPlaying_ || restorePlay_) return;
  restorePlay_ = true;
  // Native-rendered pages pause the engine directly, so the view sends no pause report and leaves
  // its button alone. Other pages go through pause(), which does both.
  if (isNativePage()) {
    if (videoPlayer_ != nullptr) videoPlayer_->pause();
  } else {
    pause();
  }
  // Set here because the engine's own report may come later.
  isPlaying_ = false;
}

void H5VideoPlayView::appDidEnterPlayground() {
  if (isPlaying_ || !restorePlay_) return;
  restorePlay_ = false;
  if (isNativePage()) {
    if (videoPlayer_ != nullptr) videoPlayer_->play();
  } else {
    play();
  }
  // Set at once, like its counterpart above, so a second activation does not start playback twice.
  isPlaying_ = true;
}

void H5VideoPlayView::zv_setHidden(bool hidden) {
  setHidden(hidden);
  if (hidden) {
    if (videoPlayer_ != nullptr && videoPlayer_->isPlaying()) {
      pause();
      // Must come after pause(), which clears this flag.
      isPlayAfterShow_ = true;
    }
    return;
  }
  // Resumes only what hiding stopped: a video already paused by then stays paused.
  if (isPlayAfterShow_) play();
  isPlayAfterShow_ = false;
}

void H5VideoPlayView::onClickRepeatPlay() {
  if (videoPlayOverlayView_ != nullptr) videoPlayOverlayView_->hideRepeatView();
  play();
  activeUI();
}

// Run-time options.

bool H5VideoPlayView::flagValue(const Json& value, bool& flag) const {
  // Returns false and leaves `flag` alone when the value has no usable type, and callers then
  // ignore the change. Any number but 0 counts as true; strings count on native-rendered pages
  // only.
  if (value.is_number()) {
    flag = value.get<double>() != 0;
    return true;
  }
  if (value.is_boolean()) {
    flag = value.get<bool>();
    return true;
  }
  if (isNativePage() && value.is_string()) {
    flag = WXConvert::BOOL(value);
    return true;
  }
  return false;
}

// Changes one option while the player exists. An unknown key does nothing, and the bar options
// return early when nothing changed, which saves a layout pass.
void H5VideoPlayView::setControlValue_forKey(const Json& value, const std::string& key) {
  const bool native = isNativePage();
  const auto named = [&](const char* kebab, const char* camel) {
    return key == (native ? camel : kebab);
  };
  H5VideoPlaySetting& s = *setting_;
  bool flag = false;
  if (key == "src") {
    // A page may send its whole option set again; the same source must not restart the video.
    if (!value.is_string() || s.url == value.get<std::string>()) return;
    s.url = value.get<std::string>();
    // The new URL has to be stored first, because stop() builds the engine from setting_.
    stop();
    if (!s.isAutoplay && s.poster && thumbImageView_ == nullptr) createThumbImageView();
    if (s.isAutoplay) play();
  } else if (key == "poster") {
    if (!value.is_string() || value.get<std::string>().empty()) return;
    const std::string poster = value.get<std::string>();
    std::string lower = poster;
    std::string current = s.poster.value_or("");
    // The comparison ignores case, but the poster is stored and loaded in the page's own spelling.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : current) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == current) return;
    s.poster = poster;
    if (thumbImageView_ == nullptr) {
      createThumbImageView();
    } else {
      loadPoster();
    }
  } else if (named("enable-progress-gesture", "enableProgressGesture")) {
    if (flagValue(value, flag)) s.isEnableProgressGesture = flag;
  } else if (named("show-center-play-btn", "showCenterPlayBtn")) {
    if (!flagValue(value, flag)) return;
    s.isShowCenterPlayBtn = flag;
    // Once something is loaded the button is left as it is, and just the option is remembered.
    if (centerPlayButton_ != nullptr && videoPlayer_ != nullptr &&
        videoPlayer_->playableDuration() == 0) {
      centerPlayButton_->setHidden(!flag);
    }
  } else if (named("show-play-btn", "showPlayBtn")) {
    if (!flagValue(value, flag) || flag == s.isShowPlayBtn) return;
    s.isShowPlayBtn = flag;
    playAndPauseButton_->setHidden(!flag);
    updateLayout();
  } else if (named("show-mute-btn", "showMuteBtn")) {
    if (!flagValue(value, flag) || flag == s.isShowMuteBtn) return;
    s.isShowMuteBtn = flag;
    showMuteButton_->setHidden(!flag);
    updateLayout();
  } else if (named("show-fullscreen-btn", "showFullscreenBtn")) {
    if (!flagValue(value, flag) || flag == s.isShowFullscreenBtn) return;
    s.isShowFullscreenBtn = flag;
    fullScreenSwitchButton_->setHidden(!flag);
    updateLayout();
  } else if (named("show-progress", "showProgress")) {
    if (!flagValue(value, flag) || flag == s.isShowProgress) return;
    s.isShowProgress = flag;
    slider_->setHidden(!flag);
    // Both labels follow the slider, so the progress pieces appear and vanish together.
    durationLabel_->setHidden(slider_->isHidden());
    playTimeLabel_->setHidden(slider_->isHidden());
    updateLayout();
  } else if (key == "controls") {
    if (!flagValue(value, flag) || flag == s.isShowControls) return;
    s.isShowControls = flag;
    bottomBarBackView_->setHidden(!flag);
    updateLayout();
  } else if (named("page-gesture", "pageGesture")) {
    if (flagValue(value, flag)) s.isEnablePageGesture = flag;
  } else if (key == "loop") {
    if (flagValue(value, flag)) s.isLoop = flag;
  } else if (native && key == "initialTime") {
    // Takes effect at the next first playing report, not on a video already running.
    if (value.is_number() || value.is_string()) s.initialTime = WXConvert::CGFloat(value);
  } else if (key == "autoplay") {
    if (flagValue(value, flag)) s.isAutoplay = flag;
  } else if (key == "muted") {
    if (!flagValue(value, flag)) return;
    s.isMuted = flag;
    showMuteButton_->setOn(flag);
    // Unmuting here sets the engine to full volume, not to the system's output volume.
    if (videoPlayer_ != nullptr) videoPlayer_->setPlaybackVolume(flag ? 0 : 1);
  } else if (key == "direction") {
    if (value.is_number() || (native && value.is_string())) {
      // Stored as the code fullScreenTarget() uses, without the degree mapping applied to the
      // creation options: 1 here means landscape left.
      s.direction = native ? WXConvert::NSInteger(value) : Reader::getIntValue_defalut(value, 0);
    }
  } else if (key == "duration") {
    if (value.is_number() || (native && value.is_string())) {
      const double seconds = native ? WXConvert::CGFloat(value) : value.get<double>();
      // 12.9 is kept as 12 on ordinary pages and as 12.9 on native-rendered ones; the label shows
      // 00:12 either way.
      s.duration = native ? seconds : std::trunc(seconds);
      durationLabel_->setText(foramtStringByPosition(wholeSeconds(s.duration)));
    }
  } else if (key == "objectFit" || (!native && key == "object-fit")) {
    // A value that is not one of the known words falls back to "contain", so this changes the fit
    // even for bad input.
    s.objectFit = H5VideoPlaySetting::objectFitFromObject(value);
    applyObjectFit();
  } else if (named("show-loading", "showLoading")) {
    s.isShowLoading = native ? WXConvert::BOOL(value) : Reader::getBoolValue_defalut(value, true);
  } else if (named("enable-play-gesture", "enablePlayGesture")) {
    s.enablePlayGesture =
        native ? WXConvert::BOOL(value) : Reader::getBoolValue_defalut(value, false);
  }
}

// Comments.

void H5VideoPlayView::sendDanmaku(const Json& danmaku) {
  // With comments disabled or switched off by the user, the comment is dropped, not queued.
  if (!setting_->enableDanmu || !danmuSwitchView_->isSelected()) return;
  if (videoPlayer_ != nullptr && videoPlayer_->isPlaying()) {
    __sendDanmaku(danmaku);
    return;
  }
  // Not playing: it waits for the next flush. appendDuma takes lists, hence the one-element array.
  appendDuma(Json::array({danmaku}));
}

void H5VideoPlayView::__sendDanmaku(const Json& danmaku) {
  if (!danmaku.is_object()) return;
  // The conditional makes a copy, and binding it to a const reference keeps that copy alive to the
  // end of the method.
  const Json& text = danmaku.contains("text") ? danmaku.at("text") : Json();
  if (!text.is_string()) return;
  Ref<UIColor> color =
      UIColorCSS::colorWithCSS(Reader::getStringValueInDict_forKey_defalut(danmaku, "color", ""));
  // A missing or unreadable colour becomes white.
  if (color == nullptr) color = UIColor::whiteColor();
  const double time = Reader::getFloatValueInDict_forKey_defalut(danmaku, "time", 0);
  danmakuManager()->sendDanmaku_withColor_time(text.get<std::string>(), color,
                                               static_cast<float>(boundedSeconds(time)));
}

void H5VideoPlayView::appendDuma(const Json& list) {
  // Runs before the list check, so the queue is an array afterwards even when the argument is
  // null.
  if (!dumaLists_.is_array()) dumaLists_ = Json::array();
  if (!list.is_array()) return;
  for (const Json& item : list) dumaLists_.push_back(item);
}

void H5VideoPlayView::clearDanmaku() {
  // Drops waiting comments; those already handed to the manager are not touched.
  dumaLists_ = Json::array();
}

Ref<H5DanmakuManager> H5VideoPlayView::danmakuManager() {
  // Made and started at first use, so a player without comments has none. Later calls return the
  // same manager, paused or not.
  if (danmakuManager_ == nullptr) {
    const Ref<UIView> host = std::static_pointer_cast<UIView>(shared_from_this());
    danmakuManager_ = isNativePage() ? objc_new<WXH5DanmakuManager>()->initWithView(host)
                                     : objc_new<H5DanmakuManager>()->initWithView(host);
    danmakuManager_->prepareDanmakus();
    danmakuManager_->play();
  }
  return danmakuManager_;
}

// Controls.

std::string H5VideoPlayView::foramtStringByPosition(long seconds) {
  // Negative input reads as zero. 65 gives "01:05" and 3725 gives "1:02:05"; the hour appears from
  // 3600 on.
  seconds = std::max(0L, seconds);
  char text[48];
  if (seconds < 3600) {
    std::snprintf(text, sizeof text, "%02ld:%02ld", (seconds % 3600) / 60, seconds % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, (seconds % 3600) / 60,
                  seconds % 60);
  }
  return text;
}

void H5VideoPlayView::resetUI() {
  slider_->setEnabled(false);
  // Lets the initial time apply again at the next start.
  isPlayLoopRun_ = false;
  slider_->setValue(0);
  playTimeLabel_->setText(kResetTime);
  playAndPauseButton_->setOn(false);
  dismissBuffuingView();
  // This also tells the delegate that the controls were hidden.
  hideBar();
  // Opens the way for prepareAutoPlay() to start playback once more.
  isFirst_ = true;
}

void H5VideoPlayView::activeUI() {
  tapGesture_->setEnabled(true);
}

void H5VideoPlayView::runDisplayLink() {
  // The link is made once and then paused and resumed, so frequent state changes do not pile up
  // timers.
  if (displayLink_ == nullptr) {
    WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
    displayLink_ = CADisplayLink::displayLinkWithBlock([weak](const Ref<CADisplayLink>&) {
      if (const auto view = weak.lock()) view->videoPlayerisPlaying();
    });
    displayLink_->setPreferredFramesPerSecond(kTicksPerSecond);
    // The common modes include tracking, so the time keeps moving while the user scrolls the page.
    displayLink_->addToRunLoop_forMode(nullptr, "NSRunLoopCommonModes");
  }
  displayLink_->setPaused(false);
}

void H5VideoPlayView::pauseDisplayLink() {
  if (displayLink_ != nullptr) displayLink_->setPaused(true);
}

void H5VideoPlayView::cleanDisplayLink() {
  if (displayLink_ == nullptr) return;
  displayLink_->setPaused(true);
  displayLink_->invalidate();
  // An invalidated link cannot be used again; clearing the pointer makes runDisplayLink() build a
  // new one.
  displayLink_ = nullptr;
}

void H5VideoPlayView::videoPlayerisPlaying() {
  // During a drag the finger owns the slider and the time label. The page's time updates pause as
  // well.
  if (lockAutoUpdateSlider_) return;
  if (isStreamVideo_) ++timerCount_;
  const double now = videoPlayer_ != nullptr ? videoPlayer_->currentPlaybackTime() : 0;
  // Rounded to the nearest second: 12.6 shows as 13.
  const long current = wholeSeconds(now + 0.5);
  const long total = displayDuration();
  // Until the engine knows its duration the slider stays put, though the label still moves.
  if (videoPlayer_ != nullptr && videoPlayer_->duration() > 0) {
    slider_->setValue(static_cast<float>(current));
  }
  playTimeLabel_->setText(foramtStringByPosition(current));
  auto* target = delegate();
  if (target == nullptr) return;
  // A stream may report no useful position. The tick count then stands in, divided by 4, so 40
  // ticks read as 10, with a total of 0.
  if (isStreamVideo_ && now < 1) {
    target->playerView_timeUpdate_total(*this, static_cast<float>(timerCount_ / 4), 0);
  } else {
    target->playerView_timeUpdate_total(*this, static_cast<float>(current),
                                        static_cast<float>(total));
  }
}

void H5VideoPlayView::doVideoPlayStop() {
  // Comes before the overlay is shown, so the replay button appears over controls already reset.
  resetUI();
  pauseDisplayLink();
  if (setting_->isLoop) {
    WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
    dispatch_after(kLoopDelaySeconds, dispatch_get_main_queue(), [weak] {
      // The page may close the player during the delay, and a destroyed view can still be alive.
      if (const auto view = weak.lock(); view != nullptr && !view->destroyed_) {
        view->onClickRepeatPlay();
      }
    });
  } else {
    videoPlayOverlayView()->initRepeatViewWithText(foramtStringByPosition(displayDuration()));
    // The overlay covers the whole player, so the bottom bar is raised above it to stay reachable.
    bringSubviewToFront(bottomBarBackView_);
  }
  // A page that turned the centre button off gets no replay button either, so the overlay just
  // shown is hidden again.
  if (!setting_->isShowCenterPlayBtn) {
    if (videoPlayOverlayView_ != nullptr) videoPlayOverlayView_->hideRepeatView();
    if (centerPlayButton_ != nullptr) centerPlayButton_->setHidden(true);
  }
  // Sent for looping videos too, at the end of each round.
  if (auto* target = delegate()) target->playerViewEnded(*this);
}

Ref<H5VideoPlayOverlayView> H5VideoPlayView::videoPlayOverlayView() {
  if (videoPlayOverlayView_ == nullptr) {
    videoPlayOverlayView_ = objc_new<H5VideoPlayOverlayView>();
    videoPlayOverlayView_->initWithFrame({{0, 0}, bounds().size});
    videoPlayOverlayView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                               UIViewAutoresizingFlexibleHeight);
    // The player view is the overlay's delegate, so a tap on replay arrives in
    // onClickRepeatPlay().
    videoPlayOverlayView_->setDelegate(self());
    addSubview(videoPlayOverlayView_);
  }
  return videoPlayOverlayView_;
}

void H5VideoPlayView::showBuffuingView() {
  if (!setting_->isShowLoading) return;
  // The indicator is set up through static calls, not per player. The flag records that this view
  // put it up, so repeated calls do not show it again.
  if (!isShowBuffingView_) {
    UIProgressHUD::setContainerView(std::static_pointer_cast<UIView>(shared_from_this()));
    UIProgressHUD::setMinimumSize({20, 20});
    UIProgressHUD::setRingThickness(4);
    UIProgressHUD::setHUDBackgroundColor(UIColor::clearColor());
    UIProgressHUD::setHUDForegroundColor(UIColor::whiteColor());
    UIProgressHUD::show();
  }
  isShowBuffingView_ = true;
}

void H5VideoPlayView::dismissBuffuingView() {
  // A view that did not show the indicator must not take away another's.
  if (!isShowBuffingView_) return;
  UIProgressHUD::dismiss();
  isShowBuffingView_ = false;
}

void H5VideoPlayView::onClickPlayPauseSwitchButton() {
  if (playAndPauseButton_->isNeedPlay()) {
    // Uses __play(), so a start without an engine leaves the button as it was.
    if (__play()) playAndPauseButton_->setOn(true);
  } else {
    __pause();
  }
}

void H5VideoPlayView::onClickisMuteSwitchButton() {
  // The button's state at this point is taken as the new wish, and it is stored even when there is
  // no engine, so the next engine starts muted or not accordingly.
  const bool on = showMuteButton_->isOn();
  setting_->isMuted = on;
  if (videoPlayer_ == nullptr) return;
  // Native-rendered pages return to the system's volume, the others to full engine volume.
  if (isNativePage() && !on) {
    videoPlayer_->setPlaybackVolume(AVAudioSession::sharedInstance()->outputVolume());
    return;
  }
  videoPlayer_->setPlaybackVolume(on ? 0 : 1);
}

void H5VideoPlayView::onDanmuSwitchViewValueChanged() {
  if (danmuSwitchView_->isSelected()) {
    danmakuManager()->play();
  } else {
    danmakuManager()->pause();
  }
}

// Stops the timed updates and outdates the pending hide, so the bar stays while the finger is
// down.
void H5VideoPlayView::onSliderTouchDown() {
  manualSliderValueStart();
  cancelHideBar();
}

void H5VideoPlayView::onSliderValueChange() {
  // Only the label follows the finger; the engine seeks once, on release.
  playTimeLabel_->setText(foramtStringByPosition(wholeSeconds(slider_->value())));
}

void H5VideoPlayView::onSliderTouchUp() {
  manualSliderValueEnd();
  hideBarDelay();
}

void H5VideoPlayView::manualSliderValueStart() {
  lockAutoUpdateSlider_ = true;
}

void H5VideoPlayView::manualSliderValueEnd() {
  lockAutoUpdateSlider_ = false;
  // Serves both kinds of drag. A pan leaves its position in lastSlideProgress_; for the slider
  // that field is normally 0, so a slider at 40 gives max(40, 0) = 40.
  const float position = std::max(slider_->value(), lastSlideProgress_);
  seek(position);
  playTimeLabel_->setText(foramtStringByPosition(wholeSeconds(position)));
}

// Bars.

void H5VideoPlayView::showBar() {
  showTopBar();
  showBottomBar();
  doConstraintAnimation();
  if (auto* target = delegate()) target->controlstoggleEvent({{"detail", {{"show", true}}}});
  // Older hides are outdated before a new one is planned. Otherwise one from an earlier tap could
  // close the bar too soon.
  cancelHideBar();
  hideBarDelay();
}

void H5VideoPlayView::hideBar() {
  hideTopBar();
  hideBottomBar();
  doConstraintAnimation();
  if (auto* target = delegate()) target->controlstoggleEvent({{"detail", {{"show", false}}}});
}

// A later cancel outdates every pending hide of this view.
void H5VideoPlayView::hideBarDelay() {
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  // The number is captured now and compared when the block runs. If it was 5 and a cancel made it
  // 6, the block does nothing.
  const unsigned long generation = hideBarGeneration_;
  dispatch_after(kHideBarSeconds, dispatch_get_main_queue(), [weak, generation] {
    const auto view = weak.lock();
    if (view != nullptr && !view->destroyed_ && view->hideBarGeneration_ == generation) {
      view->hideBar();
    }
  });
}

void H5VideoPlayView::cancelHideBar() {
  ++hideBarGeneration_;
}

void H5VideoPlayView::showTopBar() {
  // The top bar belongs to full screen; outside it the call has no effect.
  if (isFullScreen()) barLayout_->doTopBarBackViewConstraint(true, true, setting_->isShowControls);
}

void H5VideoPlayView::hideTopBar() {
  if (isFullScreen()) barLayout_->doTopBarBackViewConstraint(false, true, setting_->isShowControls);
}

void H5VideoPlayView::showBottomBar() {
  barLayout_->doBottomBarBackViewConstraint(true, isFullScreen(), setting_->isShowControls);
}

void H5VideoPlayView::hideBottomBar() {
  barLayout_->doBottomBarBackViewConstraint(false, isFullScreen(), setting_->isShowControls);
}

void H5VideoPlayView::doConstraintAnimation() {
  // The bar helpers have recorded new positions. Marking the view first and laying out inside the
  // animation block makes the frames change smoothly.
  setNeedsLayout();
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  UIView::animateWithDuration_animations(kBarAnimationSeconds, [weak] {
    if (const auto view = weak.lock()) view->layoutIfNeeded();
  });
}

void H5VideoPlayView::doBottomBarConstraint() {
  // The bar starts hidden, before the pieces inside it are arranged.
  hideBottomBar();
  barLayout_->doBottomBarConstraint();
  setNeedsLayout();
}

// Touches.

void H5VideoPlayView::addTaps() {
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  const auto recognizer = [&](long taps,
                              void (H5VideoPlayView::*action)(const Ref<UIGestureRecognizer>&)) {
    Ref<UITapGestureRecognizer> made = objc_new<UITapGestureRecognizer>();
    made->setNumberOfTapsRequired(taps);
    made->setDelegate(self());
    made->addHandler([weak, action](const Ref<UIGestureRecognizer>& r) {
      const auto view = weak.lock();
      // Acts when the tap is complete and ignores the recogniser's other states.
      if (view != nullptr && r->state() == UIGestureRecognizerStateEnded) (view.get()->*action)(r);
    });
    addGestureRecognizer(made);
    return made;
  };
  tapGesture_ = recognizer(1, &H5VideoPlayView::singleTap);
  doubleGesture_ = recognizer(2, &H5VideoPlayView::doubleTap);
  addGestrueControl();
}

void H5VideoPlayView::addGestrueControl() {
  // A second recogniser would apply each movement twice.
  if (directionGesture_ != nullptr) return;
  directionGesture_ = objc_new<H5UIDirectionGestureRecognizer>();
  directionGesture_->initWithTarget_action(self(), sel_registerName("directionGesture:"));
  directionGesture_->setDelegate(self());
  addGestureRecognizer(directionGesture_);
}

bool H5VideoPlayView::seeksByPan() const {
  return setting_->isEnableProgressGesture && !isStreamVideo_;
}

void H5VideoPlayView::directionGesture(const Ref<UIGestureRecognizer>& recognizer) {
  const auto* pan = dynamic_cast<const H5UIDirectionGestureRecognizer*>(recognizer.get());
  if (pan == nullptr) return;
  // While the centre button shows, playback has not begun, so a pan has nothing to act on.
  if (centerPlayButton_ != nullptr && !centerPlayButton_->isHidden()) return;
  const UIGestureRecognizerState state = pan->state();
  if (state == UIGestureRecognizerStateBegan) {
    // The drag starts from where the video is, wherever the finger lands.
    lastSlideProgress_ =
        videoPlayer_ == nullptr ? 0 : static_cast<float>(videoPlayer_->currentPlaybackTime());
    return;
  }
  if (state == UIGestureRecognizerStateChanged) {
    if (pan->isHorizontal() && seeksByPan()) seekPan(*pan);
    // Vertical pans count in full screen only, so they do not compete with the page's scrolling.
    // The half where the pan began decides: left for brightness, right for volume.
    if (pan->isVertical() && isFullScreen_ && setting_->vslideGestureInFullscreen) {
      if (pan->beginPressPoint().x < bounds().size.width / 2) {
        brightnessPan(*pan);
      } else if (!setting_->isMuted) {
        volumePan(*pan);
      }
    }
    return;
  }
  // Every remaining state, cancelled and failed included, ends the pan, so the slider lock is
  // released.
  endPan(*pan);
}

void H5VideoPlayView::seekPan(const H5UIDirectionGestureRecognizer& pan) {
  // Repeated for each movement, which is harmless, as it just sets the lock.
  manualSliderValueStart();
  const long duration = displayDuration();
  // A view 300 wide, a video of 600 seconds and a move of 10 points give 10 / 300 * 600 = 20,
  // times 1.5 = 30 seconds.
  const float position = newValue_deltaValue_deltaReferenceValue_minValue_maxValue(
      lastSlideProgress_, static_cast<float>(pan.delta().x),
      static_cast<float>(bounds().size.width), 0, static_cast<float>(duration));
  slider_->setValue(position);
  // The base for the next movement, and the position manualSliderValueEnd() will seek to.
  lastSlideProgress_ = position;
  const std::string text =
      foramtStringByPosition(wholeSeconds(position)) + "/" + foramtStringByPosition(duration);
  const Ref<H5VideoPlayOverlayView> overlay = videoPlayOverlayView();
  overlay->initProgressViewWithText(text);
  // Needed after the init call, which uses its text just when it first makes the label.
  overlay->updateProgress(text);
  playTimeLabel_->setText(
      foramtStringByPosition(wholeSeconds(std::max(slider_->value(), lastSlideProgress_))));
}

void H5VideoPlayView::brightnessPan(const H5UIDirectionGestureRecognizer& pan) {
  const Ref<UIScreen> screen = UIScreen::mainScreen();
  // y grows downwards, so it is negated to make an upward move brighten. The floor of 0.01 keeps
  // the screen from being set fully dark.
  screen->setBrightness(newValue_deltaValue_deltaReferenceValue_minValue_maxValue(
      static_cast<float>(screen->brightness()), static_cast<float>(-pan.delta().y),
      static_cast<float>(bounds().size.height), 0.01F, 1));
}

void H5VideoPlayView::volumePan(const H5UIDirectionGestureRecognizer& pan) {
  if (videoPlayer_ == nullptr) return;
  const float volume = newValue_deltaValue_deltaReferenceValue_minValue_maxValue(
      videoPlayer_->playbackVolume(), static_cast<float>(-pan.delta().y),
      static_cast<float>(bounds().size.height), 0, 1);
  videoPlayer_->setPlaybackVolume(volume);
  // The tip also moves the system volume, which the engine follows unless muted. A volume
  // just above 0 shows as 0.1 on native-rendered pages and is left alone on web pages.
  const bool faint = volume > 0 && volume < 0.1F;
  if (!faint || isNativePage()) {
    H5VideoVolumeView::sharedView()->setVolume(faint ? 0.1F : volume);
  }
  // Only the button's look follows the volume; the muted option stays as it was.
  if (!showMuteButton_->isHidden()) showMuteButton_->setOn(videoPlayer_->playbackVolume() <= 0);
}

void H5VideoPlayView::endPan(const H5UIDirectionGestureRecognizer& pan) {
  if (pan.isHorizontal() && seeksByPan()) {
    videoPlayOverlayView()->hideProgressView();
    // This is where the engine seeks, once per pan, after the time text is gone.
    manualSliderValueEnd();
  }
  if (pan.isVertical() && isFullScreen_) {
    if (!setting_->vslideGestureInFullscreen) return;
    // Brightness takes the last movement as well; the volume side has no such final step.
    if (pan.beginPressPoint().x < bounds().size.width / 2) brightnessPan(pan);
  }
  // Cleared last, because the seek above reads it, and a leftover would outweigh a later slider
  // drag in manualSliderValueEnd().
  lastSlideProgress_ = 0;
}

void H5VideoPlayView::singleTap(const Ref<UIGestureRecognizer>& recognizer) {
  auto* target = delegate();
  if (isNativePage() && target != nullptr) target->clickEvent();
  if (isFullScreen() && target != nullptr) {
    const CGPoint at = recognizer->locationInView(std::static_pointer_cast<UIView>(self()));
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // The tap position is in the player's coordinates, the size is the screen's.
    target->clickFullScreenEvent({{"detail",
                                   {{"screenX", at.x},
                                    {"screenY", at.y},
                                    {"screenWidth", screen.size.width},
                                    {"screenHeight", screen.size.height}}}});
  }
  CGFloat top = CGRectGetMinY(bottomBarBackView_->frame());
  CGFloat height = bounds().size.height;
  // Rounding keeps fractions from deciding: a top at 199.8 in a view 200.2 high would read as
  // visible, but both round to 200.
  if (isNativePage()) {
    top = std::round(top);
    height = std::round(height);
  }
  // The bar is hidden when its top is at or below the view's bottom edge. In a view 200 high, a
  // top of 200 shows it and one of 156 hides it.
  if (top >= height) {
    showBar();
  } else {
    hideBar();
  }
}

void H5VideoPlayView::doubleTap(const Ref<UIGestureRecognizer>&) {
  if (!setting_->enablePlayGesture) return;
  if (videoPlayer_ != nullptr && videoPlayer_->isPlaying()) {
    pause();
  } else {
    play();
  }
}

bool H5VideoPlayView::gestureRecognizer_shouldReceiveTouch(const Ref<UIGestureRecognizer>&,
                                                           const Ref<UITouch>& touch) {
  if (touch == nullptr) return false;
  const CGPoint at = touch->locationInView(std::static_pointer_cast<UIView>(self()));
  // Touches on the bottom bar stay with its controls, so using the slider neither toggles the bars
  // nor starts a pan.
  return !CGRectContainsPoint(bottomBarBackView_->frame(), at);
}

bool H5VideoPlayView::gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
    const Ref<UIGestureRecognizer>&, const Ref<UIGestureRecognizer>& other) {
  if (!isNativePage()) return true;
  // On native-rendered pages the player shares a touch just with a scroll view's recogniser that
  // is no tap, so the page can still scroll.
  return other != nullptr && dynamic_cast<UITapGestureRecognizer*>(other.get()) == nullptr &&
         dynamic_cast<UIScrollView*>(other->view().get()) != nullptr;
}

float H5VideoPlayView::newValue_deltaValue_deltaReferenceValue_minValue_maxValue(
    float value, float delta, float reference, float min, float max) {
  // The share of the reference length, scaled to `max`. With the factor 1.5 below, a drag over two
  // thirds of the length covers the whole range, for ranges that start at 0.
  const float step = delta / reference * max;
  auto result = static_cast<float>(static_cast<double>(value) + 1.5 * static_cast<double>(step));
  if (result < min) result = min;
  if (result > max) result = max;
  return result;
}

// Full screen.

void H5VideoPlayView::wireFullScreenButtons() {
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  // Both buttons run the same toggle: in full screen requestFullScreen() leaves it. The direction
  // is read at the tap, so a changed option counts.
  for (const Ref<UIControl>& button :
       std::vector<Ref<UIControl>>{backFullButton_, fullScreenSwitchButton_}) {
    button->addHandler_forControlEvents(
        [weak](const Ref<UIControl>&, UIControlEvents) {
          if (const auto view = weak.lock()) view->requestFullScreen(view->setting_->direction);
        },
        UIControlEventTouchUpInside);
  }
}

// Pairs the interface orientation with its mask for the host. As in UIKit the mask is 1 shifted by
// the orientation, so landscape left, 4, gives 16. Codes other than 1 to 3 give portrait and mask
// 0.
H5VideoPlayView::FullScreenTarget H5VideoPlayView::fullScreenTarget(long direction,
                                                                    long deviceOrientation) {
  switch (direction) {
    case 1:
      return {UIInterfaceOrientationLandscapeLeft, 16};
    case 2:
      return {UIInterfaceOrientationLandscapeRight, 8};
    case 3:
      return deviceOrientation == UIInterfaceOrientationLandscapeLeft
                 ? FullScreenTarget{UIInterfaceOrientationLandscapeRight, 8}
                 : FullScreenTarget{UIInterfaceOrientationLandscapeLeft, 16};
    default:
      return {UIInterfaceOrientationPortrait, 0};
  }
}

Ref<UIWindow> H5VideoPlayView::hostWindow() {
  return UIApplication::sharedApplication()->keyWindow();
}

void H5VideoPlayView::preventFrameLayout(bool prevent) {
  const Ref<MVRCore> core = MVRCore::Instance();
  const Ref<MVRCoreAppFrame> frame = appFrame_.lock();
  // The host's frame is held back only on ordinary pages in run mode 3, and only while the frame
  // still exists.
  if (isNativePage() || core == nullptr || core->runMode() != 3 || frame == nullptr) return;
  frame->setPreventLayout(prevent);
}

void H5VideoPlayView::requestFullScreen(long direction) {
  // The view is taken out of its superview on the way, which may drop the last other reference to
  // it. This one keeps it alive until the method returns.
  Ref<H5VideoPlayView> keep = std::static_pointer_cast<H5VideoPlayView>(self());
  preventFrameLayout(true);
  const Ref<MVRCore> core = MVRCore::Instance();
  // A request while already full screen means leave. The temporary orientation and the rotation
  // lock are given up before exitFullScreen() turns the interface back.
  if (isFullScreen_) {
    if (core != nullptr) core->settings()->setTempOrientation(0);
    MVRCore::unlockScreen_class();
    fullScreenSwitchButton_->setOn(false);
    if (core != nullptr) core->setHomeIndicatorAutoHidden(false);
    exitFullScreen();
    return;
  }
  fullScreenSwitchButton_->setOn(true);
  // Set before the layout steps, because the bar methods they call place the bars by this state.
  isFullScreen_ = true;
  if (isNativePage()) showBar();
  const FullScreenTarget target =
      fullScreenTarget(direction, UIDevice::currentDevice()->orientation());
  // Despite the names, this field holds the orientation being entered, and
  // afterInterfaceOrientation_ the one to return to on exit.
  oldinterfaceOrientation_ = target.orientation;
  if (core != nullptr) core->settings()->setTempOrientation(target.mask);
  // Must be read before the turn below starts, or the way back would be lost.
  afterInterfaceOrientation_ = UIApplication::sharedApplication()->statusBarOrientation();
  transformWithOrientation(target.orientation);
  setFullScreenLayout(target.orientation);
  if (core != nullptr) core->setHomeIndicatorAutoHidden(true);
  if (isNativePage()) {
    if (auto* target_ = delegate()) {
      target_->playerViewEnterFullScreenNoDelay_interfaceOrientation(*this, target.orientation);
    }
  }
  // The lock comes after the turn has been asked for, so that it does not hold the turn itself
  // back.
  MVRCore::lockScreen_class();
  // Shown anew so the indicator is set up in the view's new place and size.
  if (isShowBuffingView_) {
    dismissBuffuingView();
    showBuffuingView();
  }
}

namespace {
bool isLandscape(long orientation) {
  return orientation == UIInterfaceOrientationLandscapeRight ||
         orientation == UIInterfaceOrientationLandscapeLeft;
}

// The player's own turn when the interface cannot take the target orientation.
CGAffineTransform fullScreenRotation(long target, long statusBar) {
  if (!isLandscape(target)) return CGAffineTransformIdentity;
  // From portrait a quarter turn is enough; from the opposite landscape it takes a half turn.
  // Entering landscape right from portrait gives +90 degrees, landscape left -90.
  const double quarter =
      statusBar == UIInterfaceOrientationPortrait ? std::numbers::pi / 2 : std::numbers::pi;
  return CGAffineTransformMakeRotation(target == UIInterfaceOrientationLandscapeRight ? quarter
                                                                                      : -quarter);
}
}  // namespace

void H5VideoPlayView::transformWithOrientation(long orientation) {
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  // One block for both paths, so the report to the delegate is the same whether or not something
  // had to turn.
  const auto entered = [weak, orientation] {
    const auto view = weak.lock();
    if (view == nullptr) return;
    if (auto* target = view->delegate()) {
      target->playerViewEnterFullScreen_interfaceOrientation(*view, orientation);
    }
  };
  const long statusBar = UIApplication::sharedApplication()->statusBarOrientation();
  if (statusBar == orientation) {
    // Nothing needs turning, but the report still waits as long as the animation would take.
    dispatch_after(kBarAnimationSeconds, dispatch_get_main_queue(), entered);
    return;
  }
  const Ref<MVRCore> core = MVRCore::Instance();
  // When the host supports the orientation, the interface itself turns and the view needs no
  // transform. Otherwise the view rotates itself.
  const bool manual = core == nullptr || !core->settings()->configSupportOrientation(orientation);
  UIView::animateWithDuration_delay_options_animations_completion(
      kBarAnimationSeconds, 0, 0,
      [weak, manual, orientation, statusBar] {
        const auto view = weak.lock();
        if (view != nullptr && manual) {
          view->setTransform(fullScreenRotation(orientation, statusBar));
        }
      },
      [entered](bool) { entered(); });
  KJDevice::setDeviceInterfaceOrientation(orientation);
}

void H5VideoPlayView::setFullScreenLayout(long orientation) {
  const long statusBar = UIApplication::sharedApplication()->statusBarOrientation();
  const Ref<UIWindow> window = hostWindow();
  removeFromSuperview();
  if (window == nullptr) return;
  window->addSubview(std::static_pointer_cast<UIView>(self()));
  const CGSize size = window->bounds().size;
  // With a window of 390 by 844 and a landscape target under a portrait status bar, the bounds
  // become 844 by 390, centred at (195, 422).
  const bool turned = isLandscape(orientation) != isLandscape(statusBar);
  const CGSize fitted = turned ? CGSize{size.height, size.width} : size;
  // Bounds and centre are set, not the frame, because a view's frame is not meaningful while it
  // has a rotation.
  setBounds({{0, 0}, fitted});
  setCenter({size.width / 2, size.height / 2});
  // The tips are shared views, so they are moved into the player that is going full screen and
  // centred in its own, possibly turned, coordinates.
  for (const Ref<H5VideoTipView>& tip : {volumeView(), brightnessView()}) {
    addSubview(tip);
    tip->setBounds({{0, 0}, {H5VideoTipView::kSide, H5VideoTipView::kSide}});
    tip->setCenter({fitted.width / 2, fitted.height / 2});
  }
  showBar();
}

void H5VideoPlayView::setExitFullScreenLayout() {
  removeFromSuperview();
  for (const Ref<H5VideoTipView>& tip : {brightnessView(), volumeView()}) {
    // Stops a fade still running, so the shared tip is clean for its next use elsewhere.
    tip->layer()->removeAllAnimations();
    tip->removeFromSuperview();
  }
  // Works only while the view still counts as full screen, so exitFullScreen() clears the flag
  // after this method.
  hideTopBar();
}

Ref<H5VideoTipView> H5VideoPlayView::volumeView() {
  return H5VideoVolumeView::sharedView();
}

Ref<H5VideoTipView> H5VideoPlayView::brightnessView() {
  return H5VideoBrightnessView::sharedView();
}

void H5VideoPlayView::exitFullScreen() {
  Ref<H5VideoPlayView> keep = std::static_pointer_cast<H5VideoPlayView>(self());
  preventFrameLayout(false);
  setExitFullScreenLayout();
  isFullScreen_ = false;
  if (isNativePage()) {
    // The delegate is told first, because its answer is the index the container is put back at.
    const long index = delegate() != nullptr ? delegate()->playerViewExitFullScreen(*this) : 0;
    transformWithOrientationWithExitFullScreen_index(afterInterfaceOrientation_, index);
    if (auto* target = delegate()) {
      target->playerViewExitFullScreenNoDelay_interfaceOrientation(*this,
                                                                   afterInterfaceOrientation_);
    }
    return;
  }
  transformWithOrientationWithExitFullScreen(afterInterfaceOrientation_);
  // Here the report follows the start of the turn, and the returned index is not used.
  if (auto* target = delegate()) target->playerViewExitFullScreen(*this);
}

// A player never full screen saved no orientation (0): nothing to turn back to.
void H5VideoPlayView::transformWithOrientationWithExitFullScreen(long saved) {
  // When the saved orientation equals the one entered, nothing was turned, so there is nothing to
  // undo.
  if (saved == oldinterfaceOrientation_ || saved == UIInterfaceOrientationUnknown) return;
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  UIView::animateWithDuration_delay_options_animations_completion(
      kBarAnimationSeconds, 0, 0,
      [weak] {
        if (const auto view = weak.lock()) view->setTransform(CGAffineTransformIdentity);
      },
      nullptr);
  KJDevice::setDeviceInterfaceOrientation(saved);
}

namespace {
// The container goes back at `index` among its parent's subviews when it still holds a view
// of its own kind (the player is one).
void replaceContainer(const Ref<UIView>& container, long index) {
  const Ref<UIView> parent = container != nullptr ? container->superview() : nullptr;
  if (parent == nullptr || parent->subviews().empty()) return;
  const bool holdsItsKind = std::ranges::any_of(container->subviews(), [&](const Ref<UIView>& v) {
    return v->isKindOfClass(container->isa());
  });
  if (!holdsItsKind) return;
  // Taken out first, so that inserting it places it at the index among the remaining siblings.
  container->removeFromSuperview();
  parent->insertSubview_atIndex(container, index);
}
}  // namespace

void H5VideoPlayView::transformWithOrientationWithExitFullScreen_index(long saved, long index) {
  // Read after the delegate was told of the exit, so it is the view's parent at that point. The
  // strong reference lasts until the animation is over.
  const Ref<UIView> container = superview();
  if (saved == oldinterfaceOrientation_ || saved == UIInterfaceOrientationUnknown) {
    replaceContainer(container, index);
    return;
  }
  WeakRef<H5VideoPlayView> weak = std::static_pointer_cast<H5VideoPlayView>(shared_from_this());
  UIView::animateWithDuration_delay_options_animations_completion(
      kBarAnimationSeconds, 0, 0,
      [weak] {
        if (const auto view = weak.lock()) view->setTransform(CGAffineTransformIdentity);
      },
      [container, index](bool) { replaceContainer(container, index); });
  KJDevice::setDeviceInterfaceOrientation(saved);
}

void H5VideoPlayView::exitFullScreenForjs() {
  // Leaving removes the view from its parent, so it needs a reference of its own until the end.
  Ref<H5VideoPlayView> keep = std::static_pointer_cast<H5VideoPlayView>(self());
  const Ref<MVRCore> core = MVRCore::Instance();
  if (core != nullptr) core->settings()->setTempOrientation(0);
  fullScreenSwitchButton_->setOn(false);
  if (core != nullptr) core->setHomeIndicatorAutoHidden(false);
  exitFullScreen();
  // The page's own exit releases the rotation lock last, after the turn back has been asked for.
  MVRCore::unlockScreen_class();
}

// A player closed while full screen gives back what it took from the host: the temporary
// orientation, the rotation lock, the home indicator and its frame's layout.
void H5VideoPlayView::handBackFullScreen() {
  if (!isFullScreen_) return;
  // Cleared at once, so a second call gives nothing back twice. Unlike exitFullScreen(), this
  // neither turns the interface nor reports to the delegate.
  isFullScreen_ = false;
  preventFrameLayout(false);
  const Ref<MVRCore> core = MVRCore::Instance();
  if (core != nullptr) {
    core->settings()->setTempOrientation(0);
    core->setHomeIndicatorAutoHidden(false);
  }
  MVRCore::unlockScreen_class();
}
