/*
 * Runs the whole player view against a generated three-second clip: playback, seeking, comments,
 * errors, runtime options, bar layout, gestures and full screen. make() builds a view with a
 * recording Context as its delegate, settle() lets the engine and the run loop catch up, and the
 * tests compare the recorded events with the state of the view. H5VideoFullScreenTest adds a
 * window, a root controller and a log of host calls. Session volume, screen brightness and host
 * settings are shared by the process, so its TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <thread>

#include "host/MVRCore.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVAudioSession.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIProgressHUD.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouchSimulator.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "plugins/media/video/H5VideoBundle.h"
#include "plugins/media/video/H5VideoPlayView.h"
#include "plugins/media/video/WXH5VideoPlayView.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"

namespace {

using Json = nlohmann::ordered_json;

// The delegate that takes the host's place. It writes each callback as a short string into one
// list, so tests can count them by name, and keeps the payload of the last error and the last
// full-screen tap.
class Context : public NSObject, public H5VideoPlayViewDelegate {
 public:
  std::vector<std::string> events;
  std::vector<std::pair<float, float>> updates;
  // May be null after an error: an engine failure is reported without an error object, a missing
  // engine with one.
  Ref<NSError> lastError;
  nlohmann::ordered_json fullScreenTap;

  void playerViewPlay(H5VideoPlayView&) override { events.push_back("play"); }
  void playerViewPause(H5VideoPlayView&) override { events.push_back("pause"); }
  void playerViewEnded(H5VideoPlayView&) override { events.push_back("ended"); }
  void playerViewEnterFullScreen_interfaceOrientation(H5VideoPlayView&, long to) override {
    events.push_back("enter " + std::to_string(to));
  }
  // Records the exit and leaves the view where it is; nothing here puts it back into its old
  // parent.
  long playerViewExitFullScreen(H5VideoPlayView&) override {
    events.push_back("exit");
    return 0;
  }
  void clickFullScreenEvent(const nlohmann::ordered_json& detail) override {
    events.push_back("full-screen tap");
    fullScreenTap = detail;
  }
  void controlstoggleEvent(const nlohmann::ordered_json& detail) override {
    events.push_back(detail["detail"]["show"].get<bool>() ? "bars shown" : "bars hidden");
  }
  void playerView_playerError(H5VideoPlayView&, const Ref<NSError>& error) override {
    events.push_back("error");
    lastError = error;
  }
  void playerView_timeUpdate_total(H5VideoPlayView&, float current, float total) override {
    updates.emplace_back(current, total);
  }
  int count(const std::string& name) const {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
  }
};

class H5VideoPlayViewTest : public RunLoopFixture {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    // 20 frames a second make a frame 0.05 long, which is why playback times are compared within
    // 0.06. A keyframe at least every 10 frames means that a seek never has more than half a
    // second to decode.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=96x64:r=20:d=3 -c:v libx264 "
        "-pix_fmt yuv420p -g 10 '" +
        (*folder_ / "clip.mp4").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() { delete folder_; }
  void TearDown() override {
    // make() replaces view_, so this reaches only the last view made. Some tests have destroyed it
    // already, so a second destroy() has to be harmless.
    if (view_ != nullptr) view_->destroy();
    RunLoopFixture::TearDown();
  }

  Ref<H5VideoPlayView> make(Json options, bool nativePage = false) {
    // Options without a source get the clip, so a test names a source only when the source matters
    // to it.
    if (!options.contains("src")) options["src"] = (*folder_ / "clip.mp4").string();
    if (nativePage) {
      Ref<WXH5VideoPlayView> view = objc_new<WXH5VideoPlayView>();
      // The delegate is set before the view is initialised, so events raised during setup are
      // recorded as well.
      view->setDelegate(context_);
      view->creatWithFrame_withSetting_withStyles(
          {{0, 0}, {320, 180}}, WXH5VideoPlaySetting::settingWithOptions(options), Json::object());
      view_ = view;
    } else {
      view_ = objc_new<H5VideoPlayView>();
      view_->setDelegate(context_);
      view_->initWithFrame_withSetting_withStyles(
          {{0, 0}, {320, 180}}, H5VideoPlaySetting::settingWithOptions(options), Json::object());
    }
    return view_;
  }
  static void settle() {
    // One call into the engine can post to the run loop and that can lead to another, so a few
    // rounds are run. Checks made before settle() see only what a call did at once.
    for (int round = 0; round < 4; ++round) {
      MoviePlayerController::settleAll(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      loop().runUntilIdle();
    }
  }

  static TempFolder* folder_;
  Ref<Context> context_ = objc_new<Context>();
  Ref<H5VideoPlayView> view_;
};

TempFolder* H5VideoPlayViewTest::folder_ = nullptr;

TEST(H5VideoPlayViewTimeText, FormatsMinutesAndHours) {
  // Hours appear only when needed and without a leading zero: 3725 is 3600 + 120 + 5, hence
  // "1:02:05". A negative position shows as zero.
  const std::vector<std::pair<long, std::string>> cases = {{0, "00:00"},      {59, "00:59"},
                                                           {3599, "59:59"},   {3600, "1:00:00"},
                                                           {3725, "1:02:05"}, {-5, "00:00"}};
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(H5VideoPlayView::foramtStringByPosition(seconds), text) << seconds;
  }
}

TEST_F(H5VideoPlayViewTest, PlaysWithTicksAndPausesAndEnds) {
  make({{"initial-time", 1}});
  EXPECT_TRUE(view_->isFirst());
  ASSERT_NE(view_->centerPlayButton(), nullptr);
  view_->play();
  settle();
  EXPECT_EQ(context_->count("play"), 1);
  EXPECT_TRUE(view_->isPlaying());
  EXPECT_FALSE(view_->isFirst());
  EXPECT_TRUE(view_->playAndPauseButton()->isOn());
  EXPECT_TRUE(view_->centerPlayButton()->isHidden());
  EXPECT_EQ(view_->durationLabel()->text(), "00:03");
  EXPECT_FLOAT_EQ(view_->slider()->maximumValue(), 3);
  // The initial time is applied on the first playing report.
  EXPECT_NEAR(view_->videoPlayer()->currentPlaybackTime(), 1.0, 0.06);

  // Playback started at 1.0, so one more second ends at 2 of 3. The exact pair checked below shows
  // that the reported times are in seconds.
  loop().runFor(1.0);
  EXPECT_GE(context_->updates.size(), 3U);
  EXPECT_EQ(context_->updates.back(), (std::pair<float, float>{2, 3}));
  EXPECT_EQ(view_->playTimeLabel()->text(), "00:02");

  view_->pause();
  // Reported and shown on the button at once; the engine's own state is read only after settle().
  EXPECT_EQ(context_->count("pause"), 1);
  EXPECT_FALSE(view_->playAndPauseButton()->isOn());
  settle();
  EXPECT_FALSE(view_->isPlaying());

  view_->play();
  settle();
  // From about 2.0 this passes the end of the three-second clip.
  loop().runFor(2.0);
  settle();
  EXPECT_EQ(context_->count("ended"), 1);
  // The end puts the view back to its state before the first play, which is also why a replay
  // applies the initial time again.
  EXPECT_TRUE(view_->isFirst());
  // The reset writes a fixed three-part text, unlike the "00:00" that foramtStringByPosition gives
  // for zero.
  EXPECT_EQ(view_->playTimeLabel()->text(), "0:00:00");
  EXPECT_FALSE(view_->playAndPauseButton()->isOn());
  EXPECT_FALSE(view_->videoPlayOverlayView()->isHidden());
  EXPECT_EQ(view_->videoPlayOverlayView()->playDuration()->text(), "00:03");

  // The replay button plays again, from the initial time.
  view_->videoPlayOverlayView()->playButton()->sendActionsForControlEvents(
      UIControlEventTouchUpInside);
  settle();
  EXPECT_TRUE(view_->videoPlayOverlayView()->isHidden());
  EXPECT_TRUE(view_->isPlaying());
  EXPECT_NEAR(view_->videoPlayer()->currentPlaybackTime(), 1.0, 0.06);
}

TEST_F(H5VideoPlayViewTest, LoopRestartsAfterASecond) {
  make({{"loop", true}, {"autoplay", true}});
  // Autoplay starts from the layout callback, which is called by hand because this view is in no
  // window.
  view_->onLayout_();
  settle();
  EXPECT_EQ(context_->count("play"), 1);
  // The clip ends at about 3.0, so its restart is due at about 4.0. The second run reaches 4.2 and
  // has to contain it.
  loop().runFor(3.2);
  settle();
  EXPECT_EQ(context_->count("ended"), 1);
  loop().runFor(1.0);
  settle();
  EXPECT_EQ(context_->count("play"), 2);
  EXPECT_TRUE(view_->isPlaying());
}

TEST_F(H5VideoPlayViewTest, PendingSeekKeepsTheLastAndRunsOnPlaying) {
  make({});
  // Nothing is playing yet, so the position is only remembered and the second call replaces the
  // first.
  view_->seek(2.5F);
  view_->seek(1.5F);
  view_->play();
  settle();
  EXPECT_NEAR(view_->videoPlayer()->currentPlaybackTime(), 1.5, 0.06);
}

TEST_F(H5VideoPlayViewTest, CommentsWaitForPlaybackOrAreDropped) {
  // The listed comment and the two sent ones make three. They wait in dumaLists until playback
  // starts.
  make({{"enable-danmu", true}, {"danmu-list", {{{"text", "first"}, {"time", 0}}}}});
  view_->sendDanmaku({{"text", "queued"}, {"color", "#ffcc00"}});
  view_->sendDanmaku({{"text", 5}});  // kept, but has no text to show
  EXPECT_EQ(view_->dumaLists().size(), 3U);
  view_->play();
  EXPECT_EQ(view_->dumaLists().size(), 3U);  // handed over on the next turn
  settle();
  EXPECT_TRUE(view_->dumaLists().empty());
  const Ref<DanmakuView> layer = view_->danmakuManager()->danmakuView();
  // Two of the three arrive, as the one whose text is a number is skipped. How many are already on
  // screen depends on timing, so only the sum is checked.
  EXPECT_EQ(layer->waitingCount() + layer->shownCount(), 2U);

  // A second play does not restart the engine but reports play again.
  view_->play();
  settle();
  EXPECT_EQ(context_->count("play"), 2);

  // With the comment switch off comments are dropped.
  view_->danmuSwitchView()->setSelected(false);
  view_->pause();
  view_->sendDanmaku({{"text", "dropped"}});
  EXPECT_TRUE(view_->dumaLists().empty());
}

TEST_F(H5VideoPlayViewTest, ErrorsAndTheMissingEngine) {
  make({{"src", (*folder_ / "nothing.mp4").string()}});
  view_->play();
  settle();
  EXPECT_EQ(context_->count("error"), 1);
  // The engine's failure carries no error object, which tells it from the second error below.
  EXPECT_EQ(context_->lastError, nullptr);
  EXPECT_TRUE(view_->isPlayError());
  EXPECT_FALSE(view_->playAndPauseButton()->isOn());

  view_->destroy();
  // destroy() has removed the engine. play() must then report an error of its own, with code -1,
  // instead of using a player that is gone.
  view_->play();
  EXPECT_EQ(context_->count("error"), 2);
  ASSERT_NE(context_->lastError, nullptr);
  EXPECT_EQ(context_->lastError->code(), -1);
  EXPECT_EQ(context_->lastError->localizedDescription(), "file not found");
}

TEST_F(H5VideoPlayViewTest, ActivityAndHiding) {
  make({});
  // Resigning active while paused does not resume later.
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIApplicationWillResignActiveNotification);
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIApplicationDidBecomeActiveNotification);
  settle();
  EXPECT_EQ(context_->count("play"), 0);

  // This time the view is playing when the application resigns, so becoming active again has to
  // resume it.
  view_->play();
  settle();
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIApplicationWillResignActiveNotification);
  settle();
  EXPECT_FALSE(view_->videoPlayer()->isPlaying());
  NSNotificationCenter::defaultCenter().postNotificationName(
      UIApplicationDidBecomeActiveNotification);
  settle();
  EXPECT_TRUE(view_->videoPlayer()->isPlaying());

  // Hiding pauses at once and showing resumes, but only what the hiding itself had paused.
  view_->zv_setHidden(true);
  EXPECT_FALSE(view_->videoPlayer()->isPlaying());
  view_->zv_setHidden(false);
  settle();
  EXPECT_TRUE(view_->videoPlayer()->isPlaying());

  // A pause asked for by the page outlasts hiding and showing.
  view_->pause();
  view_->zv_setHidden(true);
  view_->zv_setHidden(false);
  settle();
  EXPECT_FALSE(view_->videoPlayer()->isPlaying());
}

TEST_F(H5VideoPlayViewTest, RuntimeOptions) {
  make({{"object-fit", "cover"}});
  EXPECT_EQ(view_->videoPlayer()->scalingMode(), MovieScalingMode::aspectFill);
  view_->setControlValue_forKey("fill", "object-fit");
  EXPECT_EQ(view_->videoPlayer()->scalingMode(), MovieScalingMode::fill);
  // A web page's view takes both spellings here too, and an unknown fit falls back to aspectFit.
  view_->setControlValue_forKey("stretch", "objectFit");
  EXPECT_EQ(view_->videoPlayer()->scalingMode(), MovieScalingMode::aspectFit);

  view_->setControlValue_forKey(1, "muted");
  EXPECT_TRUE(view_->showMuteButton()->isOn());
  EXPECT_EQ(view_->videoPlayer()->playbackVolume(), 0);
  view_->setControlValue_forKey("1", "show-progress");  // a page flag is a number only
  view_->setControlValue_forKey(0, "show-progress");
  EXPECT_TRUE(view_->slider()->isHidden());
  EXPECT_TRUE(view_->durationLabel()->isHidden());
  // The fraction is cut, not rounded: 42.9 becomes 42.
  view_->setControlValue_forKey(42.9, "duration");
  EXPECT_EQ(view_->setting()->duration, 42);
  EXPECT_EQ(view_->durationLabel()->text(), "00:42");

  // Holding the old player keeps it alive, so a new one cannot turn up at the same address and
  // pass for it.
  const Ref<MoviePlayerController> before = view_->videoPlayer();
  // Setting the source it already has must not rebuild the player, which would lose the playback
  // position.
  view_->setControlValue_forKey(*view_->setting()->url, "src");
  EXPECT_EQ(view_->videoPlayer(), before);
  view_->setControlValue_forKey("rtsp://cam.test/live", "src");
  EXPECT_NE(view_->videoPlayer(), before);
  EXPECT_TRUE(view_->isStreamVideo());

  // A native page's view takes its values as strings, so "false" and "12" have to be parsed, and
  // it reads the camel-case keys.
  make({}, true);
  view_->setControlValue_forKey("cover", "object-fit");  // kebab keys mean nothing here
  EXPECT_EQ(view_->videoPlayer()->scalingMode(), MovieScalingMode::aspectFit);
  view_->setControlValue_forKey("true", "showProgress");
  view_->setControlValue_forKey("false", "showProgress");
  EXPECT_TRUE(view_->slider()->isHidden());
  view_->setControlValue_forKey("12", "initialTime");
  EXPECT_EQ(view_->setting()->initialTime, 12);
}

TEST_F(H5VideoPlayViewTest, MutedStaysSilentOnVolumeChanges) {
  make({{"muted", true}});
  EXPECT_EQ(view_->videoPlayer()->playbackVolume(), 0);
  // The view follows the system volume. Without the check for muted, this change would bring the
  // sound back.
  AVAudioSession::sharedInstance()->simulateOutputVolume(0.5F);
  EXPECT_EQ(view_->videoPlayer()->playbackVolume(), 0);
  view_->setControlValue_forKey(0, "muted");
  // After unmuting, the next volume change reaches the engine again.
  AVAudioSession::sharedInstance()->simulateOutputVolume(0.75F);
  EXPECT_FLOAT_EQ(view_->videoPlayer()->playbackVolume(), 0.75F);
}

TEST_F(H5VideoPlayViewTest, LoadingRingShowsInThePlayerUnlessTurnedOff) {
  make({});
  view_->showBuffuingView();
  // Shown twice and dismissed once: the calls are not counted, so a single dismissal clears the
  // ring.
  view_->showBuffuingView();
  ASSERT_TRUE(UIProgressHUD::isVisible());
  EXPECT_EQ(UIProgressHUD::sharedView()->superview(), view_);
  EXPECT_EQ(UIProgressHUD::sharedView()->ringThickness(), 4);
  view_->dismissBuffuingView();
  EXPECT_FALSE(UIProgressHUD::isVisible());
  view_->destroy();

  make({{"show-loading", false}});
  // With show-loading off the call changes nothing, neither the view's own flag nor the shared
  // ring.
  view_->showBuffuingView();
  EXPECT_FALSE(view_->isShowBuffingView());
  EXPECT_FALSE(UIProgressHUD::isVisible());
}

TEST_F(H5VideoPlayViewTest, ControlsCarryTheBundleImagesForEachState) {
  make({});
  const Ref<H5SwitchButton> mute = view_->showMuteButton();
  const Ref<UIImage> sound = mute->imageview()->image();
  ASSERT_NE(sound, nullptr);
  mute->sendActionsForControlEvents(UIControlEventTouchUpInside);
  // Checked for null first, since a missing image would also differ from the old one.
  ASSERT_NE(mute->imageview()->image(), nullptr);
  EXPECT_NE(mute->imageview()->image(), sound);
  EXPECT_NE(view_->playAndPauseButton()->imageview()->image(), nullptr);
  EXPECT_NE(view_->centerPlayButton()->imageForState(UIControlStateNormal), nullptr);
  EXPECT_EQ(H5VideoBundle::imageNamed("ZVNXVideo.bundle/slider_thumb")->size(), (CGSize{16, 16}));
  EXPECT_EQ(H5VideoBundle::imageNamed("ZVNXVideo.bundle/none"), nullptr);
}

// Frames after the layout pass, in the player's space.
CGRect inPlayer(const Ref<UIView>& view, const Ref<H5VideoPlayView>& player) {
  // Bars and row are placed during layout, so a change made just before, such as hiding a button,
  // shows in the frames only after this.
  player->layoutIfNeeded();
  return view->convertRect_toView(view->bounds(), player);
}

TEST_F(H5VideoPlayViewTest, BarsSitBelowThePlayerUntilShownAndTheRowRunsLeftToRight) {
  make({{"show-mute-btn", true}});
  // The button's parent is the row and the row's parent is the backdrop.
  const Ref<UIView> backdrop = view_->playAndPauseButton()->superview()->superview();
  // The player is 180 high, so a hidden bar starts right at its lower edge and a shown one at 180
  // - 44 = 136.
  EXPECT_EQ(inPlayer(backdrop, view_), (CGRect{{0, 180}, {320, 44}}));
  view_->showBar();
  EXPECT_EQ(inPlayer(backdrop, view_), (CGRect{{0, 136}, {320, 44}}));
  EXPECT_FALSE(view_->barLayout().topBarShown());  // not full screen

  const auto x = [&](const Ref<UIView>& v) { return CGRectGetMinX(inPlayer(v, view_)); };
  const auto maxX = [&](const Ref<UIView>& v) { return CGRectGetMaxX(inPlayer(v, view_)); };
  EXPECT_EQ(inPlayer(view_->playAndPauseButton(), view_), (CGRect{{5, 136}, {40, 44}}));
  EXPECT_EQ(inPlayer(view_->fullScreenSwitchButton(), view_), (CGRect{{273, 136}, {32, 44}}));
  // Five left of the full-screen button, which starts at 273. The mute button is 32 wide and so
  // starts at 236, and the duration ends another 5 before that, at 231.
  EXPECT_EQ(maxX(view_->showMuteButton()), 268);
  EXPECT_EQ(view_->showMuteButton()->imageview()->bounds().size, (CGSize{24, 24}));
  EXPECT_EQ(x(view_->playTimeLabel()), 45);
  EXPECT_EQ(x(view_->slider()), maxX(view_->playTimeLabel()) + 5);
  EXPECT_EQ(maxX(view_->slider()), x(view_->durationLabel()) - 5);
  EXPECT_EQ(maxX(view_->durationLabel()), 231);

  // Every right-hand control hidden: the duration ends 10 from the row's right edge.
  view_->setControlValue_forKey(false, "show-mute-btn");
  view_->setControlValue_forKey(false, "show-fullscreen-btn");
  // The hidden buttons give up their space as well: the label moves from 231 to 310.
  EXPECT_EQ(maxX(view_->durationLabel()), 310);
  // ... and the play button hidden: the time starts 5 from the left.
  view_->setControlValue_forKey(false, "show-play-btn");
  EXPECT_EQ(x(view_->playTimeLabel()), 5);
  // Each layout pass of the row hides the bars.
  EXPECT_EQ(CGRectGetMinY(inPlayer(backdrop, view_)), 180);
}

// Which controls show decides where the row's labels and the comment switch end (a 320-wide
// row: full-screen button at 273...305, mute button 32 wide left of it).
TEST_F(H5VideoPlayViewTest, RowPlacesEachVisibleControlAgainstTheNextVisibleOne) {
  struct Case {
    Json options;
    CGFloat timeX, durationMaxX, danmuMaxX;  // danmuMaxX 0: the switch is hidden
  };
  const Json danmu = {{"enable-danmu", true}, {"danmu-btn", true}};
  // Takes its first argument by value, so the shared danmu options stay as they are for the next
  // row.
  const auto with = [](Json a, const Json& b) {
    a.update(b);
    return a;
  };
  // Each gap is 5 and the comment switch is 50 wide. With mute and comments shown, the switch ends
  // at 231 and the duration at 231 - 50 - 5 = 176. Without the full-screen button, the rightmost
  // visible control ends at 310, so with comments alone the duration ends at 255 and with mute
  // alone at 310 - 32 - 5 = 273.
  const Case cases[] = {
      {Json::object(), 45, 268, 0},
      {{{"show-mute-btn", true}}, 45, 231, 0},
      {with(danmu, {{"show-mute-btn", true}}), 45, 176, 231},
      {with(danmu, {{"show-fullscreen-btn", false}}), 45, 255, 310},
      {{{"show-fullscreen-btn", false}, {"show-mute-btn", true}}, 45, 273, 0},
      {{{"show-fullscreen-btn", false}}, 45, 310, 0},  // nothing on the right: 10 from the edge
      {{{"show-play-btn", false}}, 5, 268, 0},
  };
  for (const Case& c : cases) {
    make(c.options);
    const auto maxX = [&](const Ref<UIView>& v) { return CGRectGetMaxX(inPlayer(v, view_)); };
    EXPECT_EQ(CGRectGetMinX(inPlayer(view_->playTimeLabel(), view_)), c.timeX) << c.options;
    EXPECT_EQ(maxX(view_->durationLabel()), c.durationMaxX) << c.options;
    EXPECT_EQ(CGRectGetMinX(inPlayer(view_->slider(), view_)), maxX(view_->playTimeLabel()) + 5)
        << c.options;
    EXPECT_EQ(maxX(view_->slider()), CGRectGetMinX(inPlayer(view_->durationLabel(), view_)) - 5)
        << c.options;
    EXPECT_EQ(view_->danmuSwitchView()->isHidden(), c.danmuMaxX == 0) << c.options;
    if (c.danmuMaxX > 0) {
      EXPECT_EQ(maxX(view_->danmuSwitchView()), c.danmuMaxX) << c.options;
    }
    // Each row of the table makes a new view, and TearDown would destroy only the last one.
    view_->destroy();
  }
}

TEST_F(H5VideoPlayViewTest, BarsHideEightSecondsAfterTheLastShowOrSliderRelease) {
  make({});
  view_->showBar();
  // A second show has to replace the pending hide; otherwise two hides would be counted after
  // eight seconds.
  view_->showBar();
  EXPECT_EQ(context_->count("bars shown"), 2);
  loop().runFor(7.9);
  EXPECT_EQ(context_->count("bars hidden"), 0);
  loop().runFor(0.2);
  EXPECT_EQ(context_->count("bars hidden"), 1);  // the first show's hide was cancelled

  view_->showBar();
  loop().runFor(4);
  view_->slider()->sendActionsForControlEvents(UIControlEventTouchDown);
  // Ten seconds after the show, two past the limit, the bars are still there because the touch on
  // the slider cancelled the hide.
  loop().runFor(6);
  EXPECT_EQ(context_->count("bars hidden"), 1);  // held while the finger is down
  // Letting go outside the slider counts as a release too and starts a full eight seconds.
  view_->slider()->sendActionsForControlEvents(UIControlEventTouchUpOutside);
  loop().runFor(7.9);
  EXPECT_EQ(context_->count("bars hidden"), 1);
  loop().runFor(0.2);
  EXPECT_EQ(context_->count("bars hidden"), 2);

  view_->destroy();
  view_->showBar();
  // Counted after showBar(), so only a hide that fires later, from a timer that outlived
  // destroy(), could raise it.
  const int hidden = context_->count("bars hidden");
  loop().runFor(9);
  EXPECT_EQ(context_->count("bars hidden"), hidden);
}

TEST_F(H5VideoPlayViewTest, ASliderDragHoldsTheTicksAndSeeksOnRelease) {
  make({});
  view_->play();
  settle();
  view_->slider()->sendActionsForControlEvents(UIControlEventTouchDown);
  // Taken after the touch went down, so any tick that still comes through would be noticed.
  const size_t ticks = context_->updates.size();
  loop().runFor(0.6);
  EXPECT_EQ(context_->updates.size(), ticks);
  view_->slider()->setValue(2.4F);
  view_->slider()->sendActionsForControlEvents(UIControlEventValueChanged);
  // While dragging, the label follows the slider in whole seconds; the engine seeks only on
  // release.
  EXPECT_EQ(view_->playTimeLabel()->text(), "00:02");
  view_->slider()->sendActionsForControlEvents(UIControlEventTouchUpInside);
  settle();
  EXPECT_NEAR(view_->videoPlayer()->currentPlaybackTime(), 2.4, 0.06);
  loop().runFor(0.3);
  EXPECT_GT(context_->updates.size(), ticks);
}

TEST(H5VideoPlayViewValueArithmetic, MovesOneAndAHalfTimesTheRangeAcrossTheReference) {
  struct Case {
    float value, delta, reference, min, max, expected;
  };
  // The new value is value + delta / reference x 1.5 x max, held between min and max. Second row:
  // 2 + 32 / 320 x 15 = 3.5. The last row shows that the scale is the maximum, not max - min: 0.5
  // + 18 / 180 x 1.5 = 0.65, where a range of 0.99 would give 0.6485.
  const Case cases[] = {
      {0, 320, 320, 0, 10, 10},            // a whole swipe would be 15: held at the maximum
      {2, 32, 320, 0, 10, 3.5F},           // a tenth of the width: 1.5 seconds
      {5, -64, 320, 0, 10, 2},             // backwards
      {0.5F, -180, 180, 0.01F, 1, 0.01F},  // brightness: held at its minimum
      {0.5F, 18, 180, 0.01F, 1, 0.65F},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(H5VideoPlayView::newValue_deltaValue_deltaReferenceValue_minValue_maxValue(
                        c.value, c.delta, c.reference, c.min, c.max),
                    c.expected)
        << c.value << " " << c.delta;
  }
}

TEST_F(H5VideoPlayViewTest, TapsToggleTheBarsOutsideTheBarAndDoubleTapsPlayWhenAllowed) {
  const Ref<UIWindow> window = objc_new<UIWindow>();
  window->initWithFrame({{0, 0}, {320, 480}});
  window->makeKeyAndVisible();
  make({{"enable-play-gesture", true}});
  window->addSubview(view_);
  window->layoutIfNeeded();

  // The centre play button's tap is the button's: it plays and leaves the bars alone.
  ASSERT_TRUE(UITouchSimulator::tap({160, 90}));
  settle();
  EXPECT_EQ(context_->count("play"), 1);
  EXPECT_EQ(context_->count("bars shown"), 0);
  view_->pause();

  ASSERT_TRUE(UITouchSimulator::tap({60, 60}));
  // Half a second follows each single tap, so that the next one is not taken for the second half
  // of a double tap.
  loop().runFor(0.5);
  // The shown bar has to be laid out before the next tap can land on it.
  window->layoutIfNeeded();
  EXPECT_EQ(context_->count("bars shown"), 1);
  // A tap on the shown bar is the bar's, not the player's.
  ASSERT_TRUE(UITouchSimulator::tap({160, 170}));
  loop().runFor(0.5);
  EXPECT_EQ(context_->count("bars hidden"), 0);
  ASSERT_TRUE(UITouchSimulator::tap({60, 60}));
  loop().runFor(0.5);
  EXPECT_EQ(context_->count("bars hidden"), 1);
  // Inline taps toggle the bars without reporting a position.
  EXPECT_EQ(context_->count("full-screen tap"), 0);

  const int plays = context_->count("play");
  ASSERT_TRUE(UITouchSimulator::tap({100, 60}));
  // Follows the first tap with no wait between them, which makes the two a double tap. The player
  // was paused above, so this has to start it.
  ASSERT_TRUE(UITouchSimulator::tap({100, 60}));
  settle();
  EXPECT_GT(context_->count("play"), plays);

  // In full screen a tap also reports where it was (below the top bar and its back button).
  view_->requestFullScreen(0);
  loop().runFor(0.5);
  ASSERT_TRUE(UITouchSimulator::tap({160, 240}));
  loop().runFor(0.5);
  ASSERT_EQ(context_->count("full-screen tap"), 1);
  EXPECT_EQ(context_->fullScreenTap["detail"]["screenX"], 160);
  EXPECT_EQ(context_->fullScreenTap["detail"]["screenY"], 240);
  view_->removeFromSuperview();
}

TEST(H5VideoPlayViewFullScreenTarget, DirectionPicksTheOrientationAndTheHostMask) {
  struct Case {
    long direction, device, orientation;
    unsigned long mask;
  };
  // Direction 1 gives orientation 4 and direction 2 gives 3. Direction 3 depends on the device:
  // device 4 gives 3, while 3 and 1 give 4. The mask is the bit at the orientation's number, 1 <<
  // 4 = 16 or 1 << 3 = 8. Other directions, unknown ones included, stay at orientation 1 with mask
  // 0, which narrows nothing.
  const Case cases[] = {{1, 1, 4, 16}, {2, 1, 3, 8}, {3, 4, 3, 8}, {3, 3, 4, 16},
                        {3, 1, 4, 16}, {0, 1, 1, 0}, {7, 4, 1, 0}, {-1, 1, 1, 0}};
  for (const Case& c : cases) {
    const auto target = H5VideoPlayView::fullScreenTarget(c.direction, c.device);
    EXPECT_EQ(target.orientation, c.orientation) << c.direction << " " << c.device;
    EXPECT_EQ(target.mask, c.mask) << c.direction << " " << c.device;
  }
}

// The application's root controller as the host's page controller answers: the manifest's
// orientations (narrowed by a player's temporary mask), no turning while the screen is locked.
class HostController : public UIViewController {
  OBJC_CLASS(HostController, UIViewController);
  // This makes the order of the player's host calls matter: a turn asked for after locking or
  // before unlocking would be refused.
  bool shouldAutorotate() const override { return !MVRCore::Instance()->lockScreen(); }
  UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
    return MVRCore::Instance()->settings()->supportedInterfaceOrientations();
  }
};
OBJC_IMPLEMENT(HostController) {}

class H5VideoFullScreenTest : public H5VideoPlayViewTest {
 protected:
  void SetUp() override {
    H5VideoPlayViewTest::SetUp();
    // The window made next has to belong to a fresh application whose status bar is upright, since
    // orientations are compared by number.
    UIApplication::resetForTesting();
    window_ = objc_new<UIWindow>();
    window_->initWithFrame({{0, 0}, {320, 480}});
    window_->setRootViewController(objc_new<HostController>());
    window_->makeKeyAndVisible();
    // Stands for the page around the inline player. Entering full screen moves the view out of it
    // into the window.
    container_ = objc_new<UIView>();
    container_->initWithFrame({{0, 0}, {320, 480}});
    window_->addSubview(container_);
  }
  void TearDown() override {
    // The player goes first, because destroying it in full screen still hands state back to the
    // host. The shared values are reset after that.
    H5VideoPlayViewTest::TearDown();
    AVAudioSession::sharedInstance()->simulateOutputVolume(1);
    UIScreen::mainScreen()->setBrightness(0.5);
    MVRCore::unlockScreen_class();
    MVRCore::Instance()->setSettings(MVRCoreSettings::make(Json::object()));
    UIApplication::resetForTesting();
  }
  void open(Json orientations, Json options = Json::object()) {
    MVRCore::Instance()->setSettings(MVRCoreSettings::make({{"orientations", orientations}}));
    make(std::move(options));
    container_->addSubview(view_);
    // Host calls made up to here are skipped, so calls() starts with what the test itself causes.
    calls_ = MVRCore::Instance()->hostCalls().size();
  }
  // The host calls since the last look.
  std::vector<std::string> calls() {
    // The log is only ever read, never cleared: each look copies it, takes the part after the mark
    // and moves the mark to its end.
    const std::vector<std::string> all = MVRCore::Instance()->hostCalls();
    std::vector<std::string> since(all.begin() + static_cast<long>(calls_), all.end());
    calls_ = all.size();
    return since;
  }
  static long statusBar() { return UIApplication::sharedApplication()->statusBarOrientation(); }

  Ref<UIWindow> window_;
  Ref<UIView> container_;
  std::size_t calls_ = 0;
};

using Calls = std::vector<std::string>;

TEST_F(H5VideoFullScreenTest, EntersInTheKeyWindowTurnedAndLockedThenGivesItAllBack) {
  open({1, 3, 4});
  view_->requestFullScreen(1);
  // The order is needed. The temporary mask 16 must allow orientation 4 before the device is asked
  // to turn, and the lock comes last because a locked host no longer turns.
  EXPECT_EQ(calls(), (Calls{"setTempOrientation: 16", "configSupportOrientation: 4",
                            "setDeviceInterfaceOrientation: 4", "setHomeIndicatorAutoHidden: 1",
                            "lockScreen"}));
  EXPECT_TRUE(view_->isFullScreen());
  EXPECT_TRUE(view_->fullScreenSwitchButton()->isOn());
  EXPECT_EQ(statusBar(), 4);
  // The view leaves its container and becomes a child of the window at once; the delegate hears of
  // it about 0.3 seconds later.
  EXPECT_EQ(view_->superview(), window_);
  EXPECT_EQ(view_->bounds().size, window_->bounds().size);
  EXPECT_GT(view_->bounds().size.width, view_->bounds().size.height);
  EXPECT_EQ(view_->transform(), CGAffineTransformIdentity);  // the interface turned
  EXPECT_EQ(context_->count("enter 4"), 0);
  loop().runFor(0.31);
  EXPECT_EQ(context_->count("enter 4"), 1);
  // Locked: the device turning does not take the interface along.
  EXPECT_FALSE(UIApplication::sharedApplication()->simulateRotation(3));
  EXPECT_EQ(statusBar(), 4);

  view_->requestFullScreen(1);  // the full-screen button's and the back button's way out
  // The mirror of entering: the mask is lifted and the screen unlocked before the turn back to 1,
  // which a locked host would refuse.
  EXPECT_EQ(calls(), (Calls{"setTempOrientation: 0", "unlockScreen",
                            "setHomeIndicatorAutoHidden: 0", "setDeviceInterfaceOrientation: 1"}));
  EXPECT_FALSE(view_->isFullScreen());
  EXPECT_FALSE(view_->fullScreenSwitchButton()->isOn());
  EXPECT_EQ(context_->count("exit"), 1);
  EXPECT_EQ(view_->superview(), nullptr);  // the context puts it back
  EXPECT_EQ(statusBar(), 1);
  EXPECT_FALSE(MVRCore::Instance()->lockScreen());
}

// Inline the backdrop is 44 high whatever the window's insets; in landscape full screen it
// grows by the home indicator's inset (21) and the row keeps clear of the side insets (47 - 5).
TEST_F(H5VideoFullScreenTest, BackdropTakesTheSafeAreaOnlyInFullScreen) {
  open({1, 3, 4});
  const Ref<UIView> row = view_->playAndPauseButton()->superview();
  const Ref<UIView> backdrop = row->superview();
  view_->showBar();
  EXPECT_EQ(inPlayer(backdrop, view_), (CGRect{{0, 136}, {320, 44}}));
  view_->requestFullScreen(1);
  loop().runFor(0.31);
  const CGSize size = view_->bounds().size;
  // With the 320 x 480 window turned to 480 x 320, the backdrop is at y 255 and 65 high. The row
  // keeps its height of 44, starts at 42 and is 480 - 84 = 396 wide.
  EXPECT_EQ(inPlayer(backdrop, view_), (CGRect{{0, size.height - 65}, {size.width, 65}}));
  EXPECT_EQ(inPlayer(row, view_), (CGRect{{42, size.height - 65}, {size.width - 84, 44}}));
  EXPECT_TRUE(view_->barLayout().topBarShown());
}

TEST_F(H5VideoFullScreenTest, APortraitOnlyApplicationTurnsThePlayerItself) {
  struct Case {
    long direction;
    double angle;
  };
  for (const Case& c : {Case{1, -std::numbers::pi / 2}, Case{2, std::numbers::pi / 2}}) {
    // Only orientation 1 is allowed, so the interface cannot turn and the view has to rotate
    // itself.
    open({1});
    view_->requestFullScreen(c.direction);
    loop().runFor(0.31);
    EXPECT_EQ(statusBar(), 1) << c.direction;
    const CGAffineTransform turned = view_->transform();
    // For a pure rotation a is the cosine and b the sine, so atan2(b, a) gives the angle back with
    // its sign.
    EXPECT_NEAR(std::atan2(turned.b, turned.a), c.angle, 1e-9) << c.direction;
    // Turned a quarter, the player's own box is the window's turned.
    EXPECT_EQ(view_->bounds().size, (CGSize{480, 320}));
    EXPECT_EQ(view_->center(), (CGPoint{160, 240}));
    view_->requestFullScreen(c.direction);
    loop().runFor(0.31);
    // Leaving has to undo the rotation too, or the view would go back to its page lying on its
    // side.
    EXPECT_EQ(view_->transform(), CGAffineTransformIdentity);
    view_->destroy();
  }
}

TEST_F(H5VideoFullScreenTest, StatusBarAlreadyThereEntersAfterAThirdOfASecond) {
  open({1, 3, 4});
  view_->requestFullScreen(0);
  // Orientation 1 is already there, so no turn is asked for and the mask is 0; the screen is
  // locked all the same.
  EXPECT_EQ(calls(),
            (Calls{"setTempOrientation: 0", "setHomeIndicatorAutoHidden: 1", "lockScreen"}));
  loop().runFor(0.29);
  EXPECT_EQ(context_->count("enter 1"), 0);
  loop().runFor(0.02);
  EXPECT_EQ(context_->count("enter 1"), 1);
}

TEST_F(H5VideoFullScreenTest, ScriptExitWhileInlineAsksNoOrientation) {
  open({1, 3, 4});
  view_->exitFullScreenForjs();
  // Nothing was turned, so setDeviceInterfaceOrientation is missing here, though the rest of the
  // host's state is handed back regardless.
  EXPECT_EQ(calls(),
            (Calls{"setTempOrientation: 0", "setHomeIndicatorAutoHidden: 0", "unlockScreen"}));
  EXPECT_EQ(context_->count("exit"), 1);
  EXPECT_EQ(view_->superview(), nullptr);
}

TEST_F(H5VideoFullScreenTest, PlayerClosedInFullScreenHandsBackTheHostsState) {
  open({1, 3, 4});
  view_->requestFullScreen(2);
  // Moves the mark past the calls made on entering; the result is not needed.
  calls();
  view_->destroy();
  EXPECT_EQ(calls(),
            (Calls{"setTempOrientation: 0", "setHomeIndicatorAutoHidden: 0", "unlockScreen"}));
  EXPECT_FALSE(MVRCore::Instance()->lockScreen());
  // A mask left behind would go on narrowing the orientations of the page after its player is
  // gone.
  EXPECT_EQ(MVRCore::Instance()->settings()->tempOrientation(), 0UL);
}

// Drags in the player (320 x 180 inline at the window's origin): a horizontal one seeks by
// one and a half times the duration across the width; vertical ones work only in full screen.
TEST_F(H5VideoFullScreenTest, PansSeekInlineAndSetBrightnessOrVolumeInFullScreen) {
  const auto drag = [](std::vector<CGPoint> points) {
    std::vector<UITouchSimulator::Step> steps;
    for (std::size_t i = 0; i < points.size(); ++i) steps.push_back({points[i], 0.05 * i});
    ASSERT_TRUE(UITouchSimulator::drag(steps));
  };
  struct Seek {
    Json options;
    std::vector<CGPoint> points;
    std::string label;
  };
  const Json base = {{"duration", 100}, {"show-center-play-btn", false}};
  Json off = base;
  off["enable-progress-gesture"] = false;
  const Seek seeks[] = {
      {base, {{40, 60}, {52, 60}, {58, 60}, {218, 60}}, "01:15"},   // half the width: +75 s
      {base, {{10, 60}, {22, 60}, {28, 60}, {318, 60}}, "01:40"},   // clamped to the duration
      {base, {{300, 60}, {288, 60}, {282, 60}, {2, 60}}, "00:00"},  // never below 0
      {off, {{40, 60}, {52, 60}, {58, 60}, {218, 60}}, ""},         // the label is left alone
  };
  for (const Seek& c : seeks) {
    open({1}, c.options);
    const std::string before = view_->playTimeLabel()->text();
    drag(c.points);
    // An empty label in the table means that the text must be the one read before the drag.
    EXPECT_EQ(view_->playTimeLabel()->text(), c.label.empty() ? before : c.label) << c.options;
    // The progress kept during the drag is cleared at its end, so the next one does not start from
    // it.
    EXPECT_EQ(view_->lastSlideProgress(), 0);
    view_->destroy();
  }

  open({1}, {{"show-center-play-btn", false}, {"show-mute-btn", true}});
  const Ref<UIScreen> screen = UIScreen::mainScreen();
  screen->setBrightness(0.5);
  drag({{60, 20}, {60, 32}, {60, 40}, {60, 170}});  // vertical inline: nothing
  EXPECT_DOUBLE_EQ(screen->brightness(), 0.5);
  view_->requestFullScreen(0);  // portrait: the player fills the 320 x 480 window
  loop().runFor(0.31);
  // Touches start above the shown bar at the bottom, which takes its own touches.
  drag({{60, 400}, {60, 388}, {60, 380}, {60, 10}});  // left half, up: brightness
  EXPECT_DOUBLE_EQ(screen->brightness(), 1);
  drag({{60, 10}, {60, 22}, {60, 30}, {60, 420}});
  EXPECT_NEAR(screen->brightness(), 0.01, 1e-6);  // never darker
  EXPECT_FLOAT_EQ(view_->videoPlayer()->playbackVolume(), 1);
  drag({{260, 10}, {260, 22}, {260, 30}, {260, 420}});  // right half, down: volume to 0
  EXPECT_FLOAT_EQ(view_->videoPlayer()->playbackVolume(), 0);
  // Reaching zero by dragging counts as muting, and dragging up again clears it.
  EXPECT_TRUE(view_->showMuteButton()->isOn());
  drag({{260, 400}, {260, 388}, {260, 380}, {260, 220}});  // a third of the height up: +0.5
  EXPECT_NEAR(view_->videoPlayer()->playbackVolume(), 0.5, 1e-6);
  EXPECT_FALSE(view_->showMuteButton()->isOn());
}

// A drag that leaves the engine at 0.05: native-rendered pages give the tip (and so the system
// and the engine) 0.1; web pages leave the tip and the system volume alone.
TEST_F(H5VideoFullScreenTest, AFaintVolumeIsRaisedOnlyOnNativePages) {
  for (const bool native : {false, true}) {
    // Repeats the steps of open(), which has no way to ask for a native page.
    MVRCore::Instance()->setSettings(MVRCoreSettings::make({{"orientations", {1}}}));
    // Both spellings are given because each kind of page reads its own.
    make({{"show-center-play-btn", false}, {"showCenterPlayBtn", false}}, native);
    container_->addSubview(view_);
    view_->requestFullScreen(0);
    loop().runFor(0.31);
    // The counted movement is 334 - 30 = 304 of 480 points, times 1.5 = 0.95, which takes the
    // volume from 1 down to 0.05.
    ASSERT_TRUE(UITouchSimulator::drag(
        {{{260, 10}, 0}, {{260, 22}, 0.05}, {{260, 30}, 0.1}, {{260, 334}, 0.15}}));
    const float expected = native ? 0.1F : 0.05F;
    EXPECT_NEAR(view_->videoPlayer()->playbackVolume(), expected, 1e-5) << native;
    EXPECT_NEAR(AVAudioSession::sharedInstance()->outputVolume(), native ? 0.1 : 1, 1e-5) << native;
    view_->destroy();
    // The native case lowers the shared session's volume; the arithmetic above needs every round
    // to start at 1.
    AVAudioSession::sharedInstance()->simulateOutputVolume(1);
  }
}

}  // namespace
