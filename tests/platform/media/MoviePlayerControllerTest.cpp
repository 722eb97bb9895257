/*
 * Drives a movie player over real clips and checks its clock, its pictures and the notifications
 * it posts. A test usually opens a clip, lets settle() alternate between
 * MoviePlayerController::settleAll and draining the main loop, then advances playback with
 * loop().runFor(). An Events object, registered before preparation starts, records notification
 * names and finish reasons for the assertions. The clips sit in one static folder shared by the
 * suite, while player and observer belong to a single test and are taken down before the run loop
 * fixture. The whitelist test stands apart and needs neither clip nor loop.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/graphics/UIImage.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/uikit/UIViewRenderer.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"
#include "tests/support/ImageFixtures.h"

namespace {

// Clips made by the ffmpeg command from its own test sources.
bool makeClip(const std::filesystem::path& path, const std::string& input,
              const std::string& extra = "") {
  // -g 15 puts a key frame at least every 15 pictures, half a second at 30 fps, and the seek test
  // relies on that. extra follows the fixed options, so a -pix_fmt in it takes the place of
  // yuv420p.
  const std::string command = "ffmpeg -nostdin -loglevel error -y " + input +
                              " -c:v libx264 -pix_fmt yuv420p -g 15 " + extra + " '" +
                              path.string() + "'";
  // A missing ffmpeg program also gives a nonzero status, so the suite stops in its setup rather
  // than in some later test.
  return std::system(command.c_str()) == 0;
}

// Keeps names in order of arrival, from every player it was told to observe. A test that opens
// several clips clears the lists itself when it wants to count from a given point.
class Events : public NSObject {
 public:
  std::vector<std::string> names;
  std::vector<int> reasons;

  void observe(const Ref<MoviePlayerController>& player) {
    for (const char* name :
         {MoviePlayerLoadStateDidChangeNotification, MoviePlayerPlaybackDidFinishNotification,
          MoviePlayerIsPreparedToPlayDidChangeNotification,
          MoviePlayerPlaybackStateDidChangeNotification}) {
      // The handler holds a bare this, so the registrations must not outlive this object; TearDown
      // removes them under the same identity.
      NSNotificationCenter::defaultCenter().addObserver(
          self(), name, player, [this](const Ref<NSNotification>& note) {
            // Checked on each delivery, whatever the test is about. The two lists have no lock and
            // depend on it.
            EXPECT_TRUE(NSRunLoop::main().isBoundToCurrentThread());
            names.push_back(note->name());
            if (note->name() == MoviePlayerPlaybackDidFinishNotification) {
              reasons.push_back(note->userInfo().at("reason").get<int>());
            }
          });
    }
  }
  int count(const std::string& name) const {
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
};

class MoviePlayerControllerTest : public RunLoopFixture {
 protected:
  // Runs once for the suite, so the encoding is paid for once; tests must leave these shared files
  // unchanged.
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    ASSERT_TRUE(makeClip(*folder_ / "clip.mp4", "-f lavfi -i testsrc2=s=160x120:r=30:d=3"));
    // Three 100x100 squares side by side make a 300x100 picture: red, green, blue. The colour is
    // lime because ffmpeg's green is only half bright and would miss the threshold of 200 used
    // below. yuv444p keeps colour for each pixel, so the edges between bars do not bleed.
    ASSERT_TRUE(makeClip(*folder_ / "bars.mp4",
                         "-f lavfi -i color=c=red:s=100x100:d=1 -f lavfi -i "
                         "color=c=lime:s=100x100:d=1 -f lavfi -i color=c=blue:s=100x100:d=1 "
                         "-filter_complex hstack=inputs=3",
                         "-pix_fmt yuv444p"));
    // This file exists but holds no movie, which is a different failure from a missing path.
    std::ofstream(*folder_ / "corrupt.mp4") << std::string(4096, 'x');
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // The observer goes first, so nothing posted during shutdown is recorded. player_ stays null in
  // the test that keeps its player in a local variable.
  void TearDown() override {
    NSNotificationCenter::defaultCenter().removeObserver(events_);
    if (player_ != nullptr) player_->shutdown();
    RunLoopFixture::TearDown();
  }

  static std::string path(const std::string& name) { return (*folder_ / name).string(); }

  // Observing comes before prepareToPlay, so that even the earliest notification is recorded. The
  // player is left prepared or failed, but not playing.
  Ref<MoviePlayerController> open(
      const std::string& url, MoviePlayerOptions options = MoviePlayerOptions::optionsByDefault()) {
    player_ = MoviePlayerController::playerWithContentURL(url, std::move(options));
    events_->observe(player_);
    player_->prepareToPlay();
    settle();
    return player_;
  }
  // One pass may not be enough, because a callback run by the loop can start further work; hence
  // three rounds of waiting and draining. The loop is drained last, so results already queued are
  // delivered before the caller looks.
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      MoviePlayerController::settleAll(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      loop().runUntilIdle();
    }
  }

  static TempFolder* folder_;
  Ref<Events> events_ = objc_new<Events>();
  Ref<MoviePlayerController> player_;
};

TempFolder* MoviePlayerControllerTest::folder_ = nullptr;

TEST_F(MoviePlayerControllerTest, PreparesAsynchronouslyAndPlaysOnTheClock) {
  // Does by hand what open() does, because the state between prepareToPlay and settle has to be
  // seen: not yet prepared.
  player_ = MoviePlayerController::playerWithContentURL(path("clip.mp4"),
                                                        MoviePlayerOptions::optionsByDefault());
  events_->observe(player_);
  player_->prepareToPlay();
  EXPECT_FALSE(player_->isPreparedToPlay());
  settle();
  ASSERT_TRUE(player_->isPreparedToPlay());
  EXPECT_NEAR(player_->duration(), 3.0, 0.05);
  EXPECT_EQ(events_->count(MoviePlayerIsPreparedToPlayDidChangeNotification), 1);
  EXPECT_EQ(player_->loadState(), MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
  EXPECT_EQ(player_->framesShown(), 1);  // the first picture waits on screen

  player_->play();
  EXPECT_TRUE(player_->isPlaying());
  loop().runFor(1.0);
  EXPECT_NEAR(player_->currentPlaybackTime(), 1.0, 1e-6);
  // One picture was already on screen and a second at 30 fps adds 30, which makes 31.
  EXPECT_NEAR(player_->framesShown(), 31, 1);
  // The picture shown may trail the clock by up to one frame, a thirtieth of a second.
  EXPECT_NEAR(player_->pictureTime(), 1.0, 1.0 / 30 + 1e-6);
  EXPECT_EQ(player_->framesDropped(), 0);

  player_->pause();
  loop().runFor(1.0);
  EXPECT_NEAR(player_->currentPlaybackTime(), 1.0, 1e-6);
  // The paused second added nothing, so the clock resumes from 1.0; half a second at double rate
  // adds 1.0 and gives 2.0.
  player_->setPlaybackRate(2);
  player_->play();
  loop().runFor(0.5);
  EXPECT_NEAR(player_->currentPlaybackTime(), 2.0, 1e-6);
}

TEST_F(MoviePlayerControllerTest, AccurateSeekLandsWithinOneFrame) {
  MoviePlayerOptions options = MoviePlayerOptions::optionsByDefault();
  options.setOptionIntValue(1, "enable-accurate-seek", MoviePlayerOptions::Category::player);
  open(path("clip.mp4"), options);
  player_->play();
  loop().runFor(0.2);
  // Forgets the notifications from opening and playing, so the counts below cover the seek alone.
  events_->names.clear();
  player_->setCurrentPlaybackTime(2.2);
  settle();
  EXPECT_NEAR(player_->pictureTime(), 2.2, 1.0 / 30 + 1e-6);
  EXPECT_EQ(player_->playbackState(), MoviePlaybackState::playing);
  EXPECT_EQ(player_->loadState(), MovieLoadStatePlayable | MovieLoadStatePlaythroughOK);
  EXPECT_GE(events_->count(MoviePlayerPlaybackStateDidChangeNotification), 2);
  EXPECT_EQ(events_->count(MoviePlayerLoadStateDidChangeNotification), 1);

  // Without accurate seeking the picture is the key frame before the target.
  open(path("clip.mp4"));
  // Key frames fall at pictures 0, 15, 30, 45, 60 and 75. Picture 75 is at 2.5 s, so a seek to 2.2
  // s falls back to picture 60 at 2.0 s, and the playback time follows the picture instead of
  // staying at the target.
  player_->setCurrentPlaybackTime(2.2);
  settle();
  EXPECT_NEAR(player_->pictureTime(), 2.0, 1e-6);
  EXPECT_NEAR(player_->currentPlaybackTime(), 2.0, 1e-6);
  EXPECT_EQ(player_->playbackState(), MoviePlaybackState::paused);
}

TEST_F(MoviePlayerControllerTest, FramedropSkipsLatePictures) {
  MoviePlayerOptions options = MoviePlayerOptions::optionsByDefault();
  options.setOptionIntValue(1, "framedrop", MoviePlayerOptions::Category::player);
  open(path("clip.mp4"), options);
  player_->play();
  // Half a second is 15 pictures at 30 fps, all late by the next tick. At least 8 must be dropped,
  // and the picture must have caught up with 0.5 + 0.1 s.
  RunLoopClock::advance(0.5);  // a jump the ticks did not see
  loop().runFor(0.1);
  EXPECT_GE(player_->framesDropped(), 8);
  EXPECT_NEAR(player_->pictureTime(), 0.6, 1.0 / 30 + 1e-6);
}

TEST_F(MoviePlayerControllerTest, FinishesWithAReason) {
  open(path("clip.mp4"));
  player_->play();
  // Half a second longer than the clip, so the end is reached; comparing the whole list also
  // proves that it is reported just once.
  loop().runFor(3.5);
  ASSERT_EQ(events_->reasons, std::vector<int>{static_cast<int>(MovieFinishReason::ended)});
  EXPECT_EQ(player_->playbackState(), MoviePlaybackState::stopped);
  EXPECT_NEAR(player_->framesShown(), 90, 1);

  for (const std::string& bad :
       {path("corrupt.mp4"), path("missing.mp4"), std::string("gopher://127.0.0.1/clip.mp4")}) {
    // The observer outlives each turn, so the list is emptied first. Calling play() on a failed
    // player must not add a second reason.
    events_->reasons.clear();
    open(bad);
    player_->play();
    EXPECT_EQ(events_->reasons, std::vector<int>{static_cast<int>(MovieFinishReason::error)})
        << bad;
    EXPECT_FALSE(player_->isPreparedToPlay()) << bad;
  }
}

TEST_F(MoviePlayerControllerTest, VolumeIsClampedAndScaledByTheGain) {
  MoviePlayerOptions options = MoviePlayerOptions::optionsByDefault();
  // With this option a volume of 0.25 gives a gain of 0.5, so 512 doubles the output. The volume
  // itself is clamped to 1.0 before any gain is applied.
  options.setOptionIntValue(512, "vol", MoviePlayerOptions::Category::player);
  const Ref<MoviePlayerController> player =
      MoviePlayerController::playerWithContentURL(path("clip.mp4"), options);
  player->setPlaybackVolume(1.5F);
  EXPECT_EQ(player->playbackVolume(), 1.0F);
  player->setPlaybackVolume(0.25F);
  EXPECT_FLOAT_EQ(player->outputGain(), 0.5F);
  EXPECT_EQ(MoviePlayerOptions::optionsByDefault().value("user-agent",
                                                         MoviePlayerOptions::Category::format),
            std::string(LIBAVFORMAT_IDENT));
}

// A plain path counts as a file. The scheme is matched by case, so RTSP in capitals gets an empty
// list, as do the concat: and data: forms.
TEST(VideoDecoderTest, WhitelistsFollowTheScheme) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/sdcard/a.mp4", "file"},
      {"file:///a.mp4", "file"},
      {"http://h/a.mp4", "http,https,tls,tcp,crypto"},
      {"https://h/a.m3u8", "http,https,tls,tcp,crypto"},
      {"rtmp://h/live", "rtmp,tcp"},
      {"rtsp://h/live", "rtsp,rtp,udp,tcp"},
      {"RTSP://h/live", ""},
      {"concat:a.mp4|b.mp4", ""},
      {"data:video/mp4;base64,AAAA", ""},
  };
  for (const auto& [url, whitelist] : cases) {
    EXPECT_EQ(VideoDecoder::protocolWhitelist(url), whitelist) << url;
  }
}

// A point in the 100x100 view; the image is drawn at scale 1, so it is also a pixel position.
struct Sample {
  int x;
  int y;
  const char* colour;  // "k" black, "r", "g", "b"
};

TEST_F(MoviePlayerControllerTest, ScalingModesPlaceThePicture) {
  open(path("bars.mp4"));
  ASSERT_EQ(player_->framesShown(), 1);
  const Ref<MoviePlayerView> view = player_->view();
  view->setFrame({{0, 0}, {100, 100}});
  view->setBackgroundColor(UIColor::blackColor());
  // The picture is 300x100 and the view 100x100. aspectFit scales by a third to a band about 33
  // high, from y 33 to 67, so (10, 10) is background. fill squeezes only the width, leaving three
  // full-height bars. aspectFill keeps the size and centres it, so just the middle 100 columns
  // show, all green.
  const std::vector<std::pair<MovieScalingMode, std::vector<Sample>>> cases = {
      {MovieScalingMode::aspectFit, {{10, 10, "k"}, {10, 50, "r"}, {50, 50, "g"}, {90, 50, "b"}}},
      {MovieScalingMode::fill, {{10, 10, "r"}, {50, 90, "g"}, {90, 50, "b"}}},
      {MovieScalingMode::aspectFill, {{5, 5, "g"}, {95, 95, "g"}, {50, 50, "g"}}},
  };
  for (const auto& [mode, samples] : cases) {
    view->setScalingMode(mode);
    const Ref<UIImage> image = UIViewRenderer::imageOfView(view, 1);
    ASSERT_NE(image, nullptr);
    for (const Sample& sample : samples) {
      const auto [r, g, b] = fixtures::pixelAt(image->pixels(), sample.x, sample.y);
      // The limits leave room for encoding loss. A blended or unexpected colour becomes "?", which
      // matches no sample and so fails.
      const std::string colour = r > 200 && g < 60 && b < 60   ? "r"
                                 : g > 200 && r < 60 && b < 60 ? "g"
                                 : b > 200 && r < 60 && g < 60 ? "b"
                                 : r < 30 && g < 30 && b < 30  ? "k"
                                                               : "?";
      EXPECT_EQ(colour, sample.colour)
          << static_cast<int>(mode) << " at " << sample.x << "," << sample.y;
    }
  }
}

}  // namespace
