/*
 * Plays generated tones from disk and from local servers through AVPlayer, and checks the status,
 * buffer, position and errors that its items report. A test gets its player from a helper that
 * attaches a recorder to the item first and then settles, so that news from the engine's own
 * threads reaches the loop. Playback afterwards follows the loop's clock, while settling takes
 * real time. The tone files are made once for the suite; the recorder, with its changes and end
 * count, is new for each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/AVPlayer.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"
#include "tests/platform/media/TestTone.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SelfSignedHttpsServer.h"

namespace {

class Recorder : public NSObject {
 public:
  std::vector<std::pair<std::string, nlohmann::ordered_json>> changes;
  int ends = 0;

  // May be called for several items in one test; changes and ends then add up with no mark of
  // which item they came from. The callbacks hold a plain this, so the recorder has to outlive
  // them.
  void observe(const Ref<AVPlayerItem>& item) {
    for (const char* key : {"status", "loadedTimeRanges", "playbackBufferEmpty",
                            "playbackLikelyToKeepUp", "playbackBufferFull"}) {
      item->addObserver_forKeyPath(self(), key,
                                   [this](const std::string& keyPath, const Ref<NSObject>&,
                                          const nlohmann::ordered_json& change) {
                                     // Keeps just the new value, in order of arrival, so the front
                                     // of the list is the first thing the item reported.
                                     changes.emplace_back(keyPath, change.at("new"));
                                   });
    }
    NSNotificationCenter::defaultCenter().addObserver(
        self(), AVPlayerItemDidPlayToEndTimeNotification, item,
        [this](const Ref<NSNotification>&) { ++ends; });
  }
  int count(const std::string& key) const {
    int n = 0;
    for (const auto& change : changes) n += change.first == key ? 1 : 0;
    return n;
  }
};

class AVPlayerTest : public RunLoopFixture {
 protected:
  // Encoding is slow enough to do once. The tests count on the default tone lasting 2 seconds and
  // on the AAC one, at 30, being longer than the engine's read-ahead.
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    ASSERT_EQ(TestTone{}.write(*folder_ / "tone.mp3"), "");
    ASSERT_EQ((TestTone{.seconds = 30, .channels = 2, .codec = "aac"}.write(*folder_ / "long.m4a")),
              "");
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void TearDown() override {
    // Ends the end-of-play subscription while the recorder still exists, as its callback refers to
    // it.
    NSNotificationCenter::defaultCenter().removeObserver(recorder_);
    RunLoopFixture::TearDown();
  }

  static std::string path(const std::string& name) { return (*folder_ / name).string(); }

  Ref<AVPlayer> playerFor(const std::string& location) {
    Ref<AVPlayerItem> item = AVPlayerItem::playerItemWithURL(location);
    EXPECT_NE(item, nullptr);
    // Comes before the player is made, since the item starts to load for a player and its first
    // status change would otherwise be missed.
    recorder_->observe(item);
    Ref<AVPlayer> player = AVPlayer::playerWithPlayerItem(item);
    settle();
    return player;
  }
  // An engine's news may take a few hops between its thread and the main queue.
  static void settle() {
    // One round's work can post more work elsewhere, so each round lets the sink settle, gives the
    // threads 10 ms of real time and drains the loop, and the next picks up what followed.
    for (int round = 0; round < 3; ++round) {
      AudioSink::settle(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      loop().runUntilIdle();
    }
  }

  static TempFolder* folder_;
  Ref<Recorder> recorder_ = objc_new<Recorder>();
};
TempFolder* AVPlayerTest::folder_ = nullptr;

TEST_F(AVPlayerTest, ItemsAreMadeFromPathsFileURLsAndHttpAddressesOnly) {
  // Only the form of the location is judged here. A file that does not exist still gives an item,
  // which fails later when it loads.
  EXPECT_NE(AVPlayerItem::playerItemWithURL("/tmp/a.mp3"), nullptr);
  EXPECT_EQ(AVPlayerItem::playerItemWithURL("file:///tmp/a.mp3")->location(), "/tmp/a.mp3");
  EXPECT_NE(AVPlayerItem::playerItemWithURL("https://example.com/a.mp3"), nullptr);
  for (const char* bad : {"", "ftp://example.com/a.mp3", "relative/a.mp3", "file://"}) {
    EXPECT_EQ(AVPlayerItem::playerItemWithURL(bad), nullptr) << bad;
  }
}

TEST_F(AVPlayerTest, ALocalToneLoadsPlaysOnTheClockAndEndsOnce) {
  Ref<AVPlayer> player = playerFor(path("tone.mp3"));
  const Ref<AVPlayerItem> item = player->currentItem();
  ASSERT_EQ(item->status(), AVPlayerItemStatus::readyToPlay);
  EXPECT_EQ(player->status(), AVPlayerStatus::readyToPlay);
  // The status travels as its number, and it must be reported before any of the buffer keys.
  EXPECT_EQ(recorder_->changes.front(),
            (std::pair<std::string, nlohmann::ordered_json>{"status", 1}));
  EXPECT_NEAR(item->duration(), 2.0, 0.06);
  EXPECT_TRUE(item->isPlaybackLikelyToKeepUp());
  EXPECT_TRUE(item->isPlaybackBufferFull());
  ASSERT_EQ(item->loadedTimeRanges().size(), 1U);
  // Two seconds fit inside the read-ahead, so one range covers the whole tone and the buffer
  // counts as full.
  EXPECT_NEAR(item->loadedTimeRanges()[0].duration, item->duration(), 0.06);

  player->play();
  loop().runFor(0.5);
  EXPECT_NEAR(player->currentTime(), 0.5, 0.01);
  EXPECT_EQ(recorder_->ends, 0);
  loop().runFor(0.3);
  EXPECT_NEAR(item->currentTime(), 0.8, 0.01);
  player->pause();
  loop().runFor(1);
  // A second passes while paused and the position stays where it was.
  EXPECT_NEAR(player->currentTime(), 0.8, 0.01);
  player->play();
  // Far longer than the 1.2 seconds left, so a second end notification would have time to show.
  loop().runFor(5);
  EXPECT_EQ(recorder_->ends, 1);
  EXPECT_EQ(player->rate(), 0);
  EXPECT_NEAR(player->currentTime(), item->duration(), 0.06);
}

TEST_F(AVPlayerTest, SeekingRateAndVolume) {
  Ref<AVPlayer> player = playerFor(path("tone.mp3"));
  std::vector<bool> completions;
  player->seekToTime_completionHandler(1.0,
                                       [&](bool finished) { completions.push_back(finished); });
  // The position is the target at once; the handler is called only later, after settling.
  EXPECT_NEAR(player->currentTime(), 1.0, 1e-9);
  settle();
  EXPECT_EQ(completions, std::vector<bool>{true});
  // A rate above zero starts playback without play(): a quarter second at double speed moves the
  // position from 1.0 to 1.5.
  player->setRate(2);
  loop().runFor(0.25);
  EXPECT_NEAR(player->currentTime(), 1.5, 0.01);

  // Only the last of two quick seeks gets there.
  completions.clear();
  // Stopped first, so that the final position can be compared exactly with the seek's target.
  player->pause();
  player->seekToTime_completionHandler(0.2,
                                       [&](bool finished) { completions.push_back(finished); });
  player->seekToTime_completionHandler(0.4,
                                       [&](bool finished) { completions.push_back(finished); });
  settle();
  // The overtaken seek has its handler called too, so a caller waiting on it is not left hanging.
  ASSERT_EQ(completions.size(), 2U);
  EXPECT_TRUE(completions.back());
  EXPECT_NEAR(player->currentTime(), 0.4, 1e-9);

  // Volume is clamped to the range from 0 to 1.
  player->setVolume(3);
  EXPECT_EQ(player->volume(), 1);
  player->setVolume(-1);
  EXPECT_EQ(player->volume(), 0);
}

TEST_F(AVPlayerTest, ReadAheadIsBoundedAndFollowsPlayback) {
  Ref<AVPlayer> player = playerFor(path("long.m4a"));
  const Ref<AVPlayerItem> item = player->currentItem();
  ASSERT_EQ(item->status(), AVPlayerItemStatus::readyToPlay);
  EXPECT_NEAR(item->duration(), 30, 0.1);
  ASSERT_EQ(item->loadedTimeRanges().size(), 1U);
  // Reading stops at the limit although 30 seconds are available, and that already counts as full.
  EXPECT_NEAR(item->loadedTimeRanges()[0].duration, PlaybackEngine::kReadAheadSeconds, 0.1);
  EXPECT_TRUE(item->isPlaybackBufferFull());
  player->play();
  loop().runFor(12);
  // The engine refills on its own thread, so it needs real time before the range is read. The
  // range's start follows the position, and its length returns to the limit.
  settle();
  EXPECT_NEAR(item->loadedTimeRanges()[0].start, 12, 0.06);
  EXPECT_NEAR(item->loadedTimeRanges()[0].duration, PlaybackEngine::kReadAheadSeconds, 0.1);
  // 12 and 20 seconds pass the 30-second end.
  loop().runFor(20);
  EXPECT_EQ(recorder_->ends, 1);
}

TEST_F(AVPlayerTest, SourcesThatAreNotAudioFailInTheMediaDomain) {
  // The temporary stream closes at the end of this statement, so the bytes are on disk before a
  // player opens the file.
  std::ofstream(path("garbage.mp3")) << std::string(4096, 'x');
  // A proper container without an audio track, unlike the garbage file, which is no container at
  // all.
  ASSERT_EQ((TestClip{.audio = false}.write(*folder_ / "silent.mp4")), "");
  for (const char* name : {"garbage.mp3", "silent.mp4", "missing.mp3"}) {
    Ref<AVPlayer> player = playerFor(path(name));
    const Ref<AVPlayerItem> item = player->currentItem();
    ASSERT_EQ(item->status(), AVPlayerItemStatus::failed) << name;
    EXPECT_EQ(item->error()->domain(), AVFoundationErrorDomain) << name;
    // Playing a failed item is allowed and moves nothing.
    player->play();
    loop().runFor(1);
    EXPECT_EQ(player->currentTime(), 0);
  }
}

TEST_F(AVPlayerTest, RemoteSourcesPlayAndNetworkFailuresUseTheURLDomain) {
  std::ifstream in(path("tone.mp3"), std::ios::binary);
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LoopbackHttpServer server;
  server.route("/tone.mp3", LoopbackHttpServer::Response{
                                .headers = {{"Content-Type", "audio/mpeg"}}, .body = body});
  // Promises the full length but sends a quarter of it, so the early end shows up as a broken
  // transfer and not as a shorter tone.
  LoopbackHttpServer::Response cut{.headers = {{"Content-Length", std::to_string(body.size())}},
                                   .body = body.substr(0, body.size() / 4)};
  server.route("/cut.mp3", cut);
  server.route("/page.mp3", LoopbackHttpServer::Response::text("<html>not audio</html>"));

  Ref<AVPlayer> player = playerFor(server.url("/tone.mp3"));
  ASSERT_EQ(player->currentItem()->status(), AVPlayerItemStatus::readyToPlay);
  player->play();
  loop().runFor(3);
  EXPECT_EQ(recorder_->ends, 1);

  // Nothing is expected to listen on port 1, so the connection itself is refused.
  Ref<AVPlayer> refused = playerFor("http://127.0.0.1:1/none.mp3");
  EXPECT_EQ(refused->currentItem()->error()->domain(), NSURLErrorDomain);
  Ref<AVPlayer> page = playerFor(server.url("/page.mp3"));
  EXPECT_EQ(page->currentItem()->status(), AVPlayerItemStatus::failed);

  Ref<AVPlayer> dropped = playerFor(server.url("/cut.mp3"));
  const Ref<AVPlayerItem> item = dropped->currentItem();
  ASSERT_EQ(item->status(), AVPlayerItemStatus::failed);
  EXPECT_EQ(item->error()->domain(), NSURLErrorDomain);
}

// FFmpeg would take a self-signed certificate by default; the engine verifies it.
TEST_F(AVPlayerTest, AServerWithASelfSignedCertificateIsRefused) {
  SelfSignedHttpsServer server(folder_->path().string());
  ASSERT_TRUE(server.running());
  Ref<AVPlayer> player = playerFor(server.url("/tone.mp3"));
  const Ref<AVPlayerItem> item = player->currentItem();
  // The handshake runs on the engine's thread; on a loaded machine it may end after the first
  // settling, so wait (bounded, in real time) for the item to leave the unknown state.
  for (int i = 0; i < 500 && item->status() == AVPlayerItemStatus::unknown; ++i) {
    // Each turn takes at least 40 ms, 10 here and 30 in settle(), so the 500 turns allow 20
    // seconds or more before giving up.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    settle();
  }
  ASSERT_EQ(item->status(), AVPlayerItemStatus::failed);
  // A refused certificate is reported as a network failure, not as a fault in the media.
  EXPECT_EQ(item->error()->domain(), NSURLErrorDomain);
}

}  // namespace
