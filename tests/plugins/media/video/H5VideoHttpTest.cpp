/*
 * Plays a generated clip from local HTTP and HTTPS servers and checks what goes over the wire:
 * cookies, page headers, redirects, poster loading and certificate checking. The suite makes the
 * clip once with the ffmpeg command, and each test gets its own server with that clip on its
 * routes. play() runs the path from page options through H5VideoEngineSetup to a
 * MoviePlayerController, after which the tests read the server's recorded requests and the
 * player's prepared state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/media/MoviePlayerController.h"
#include "plugins/media/video/H5VideoEngineSetup.h"
#include "plugins/media/video/H5VideoPlayView.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SelfSignedHttpsServer.h"

namespace {

using Json = nlohmann::ordered_json;

class H5VideoHttpTest : public RunLoopFixture {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    // Needs an ffmpeg with libx264 on the path. The clip is one second of 64 x 48 test pattern,
    // and faststart puts the index at the front so a player can read it before the media data.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=64x48:r=10:d=1 -c:v libx264 "
        "-pix_fmt yuv420p -movflags +faststart '" +
        (*folder_ / "clip.mp4").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(*folder_ / "clip.mp4", std::ios::binary);
    std::ostringstream bytes;
    // Read whole into memory, because the routes serve the bytes from a string; the HTTPS server
    // is given the folder instead.
    bytes << in.rdbuf();
    clip_ = new std::string(bytes.str());
  }
  static void TearDownTestSuite() {
    delete folder_;
    delete clip_;
  }
  void SetUp() override {
    RunLoopFixture::SetUp();
    LoopbackHttpServer::Response video;
    video.headers = {{"Content-Type", "video/mp4"}};
    video.body = *clip_;
    server_.route("/a.mp4", video);
    server_.route("/b.mp4", video);
    // The target names localhost on the same port, so this server receives both requests, while
    // the cookie below was stored for the host in server_.url().
    server_.route("/hop.mp4",
                  LoopbackHttpServer::Response::redirect(
                      302, "http://localhost:" + std::to_string(server_.port()) + "/b.mp4"));
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromHeaders({"sid=42; Path=/"},
                                                                          server_.url("/"));
  }
  void TearDown() override {
    // The player stops first, while server_ is still there to answer it: members are destroyed
    // only after TearDown.
    if (player_ != nullptr) player_->shutdown();
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies();
    RunLoopFixture::TearDown();
  }

  void play(const Json& options) {
    const Ref<H5VideoPlaySetting> setting = H5VideoPlaySetting::settingWithOptions(options);
    const H5VideoEngineSetup setup = H5VideoEngineSetup::forSetting(*setting);
    // Replaces player_. TearDown shuts down just the last player, so a test that plays twice has
    // to shut the first one down itself.
    player_ = MoviePlayerController::playerWithContentURL(setup.contentURL, setup.options);
    player_->prepareToPlay();
    // Opening goes back and forth between the engine's own work and the run loop, so one pass is
    // not enough: each round lets the engine settle and then delivers what it posted.
    for (int round = 0; round < 3; ++round) {
      MoviePlayerController::settleAll(5);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      loop().runUntilIdle();
    }
  }

  static TempFolder* folder_;
  static std::string* clip_;
  LoopbackHttpServer server_;
  Ref<MoviePlayerController> player_;
};

TempFolder* H5VideoHttpTest::folder_ = nullptr;
std::string* H5VideoHttpTest::clip_ = nullptr;

TEST_F(H5VideoHttpTest, SendsCookieAgentAndPageLines) {
  play({{"src", server_.url("/a.mp4")},
        {"header", {{"X-Token", "t1"}, {"X-Evil", "a\r\nInjected: 1"}, {"User-Agent", "Page/1"}}}});
  EXPECT_TRUE(player_->isPreparedToPlay());
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.empty());
  // The first request is the one that opened the clip; the player may send more while reading it.
  const LoopbackHttpServer::Request& request = requests.front();
  EXPECT_EQ(request.header("Cookie"), "sid=42");
  EXPECT_EQ(request.header("X-Token"), "t1");
  EXPECT_EQ(request.header("User-Agent"), "Page/1");
  // Both names are checked, as the value "a\r\nInjected: 1" could arrive either as X-Evil or,
  // split at the line break, as a header called Injected.
  EXPECT_FALSE(request.hasHeader("X-Evil"));
  EXPECT_FALSE(request.hasHeader("Injected"));
}

TEST_F(H5VideoHttpTest, RedirectToAnotherHostCarriesNoCookie) {
  play({{"src", server_.url("/hop.mp4")}});
  EXPECT_TRUE(player_->isPreparedToPlay());
  const auto requests = server_.requests();
  ASSERT_GE(requests.size(), 2U);
  EXPECT_EQ(requests[0].header("Cookie"), "sid=42");
  EXPECT_EQ(requests[1].path, "/b.mp4");
  // The engine follows the redirect itself, so the cookie has to be bound to its host rather than
  // sent as a fixed header line.
  EXPECT_FALSE(requests[1].hasHeader("Cookie"));
}

TEST_F(H5VideoHttpTest, PosterLoadsOverHttpAndJunkLeavesTheViewAlone) {
  LoopbackHttpServer::Response png;
  png.headers = {{"Content-Type", "image/png"}};
  const ImageBytes bytes = fixtures::halvesFile(8, 6, ".png");
  png.body.assign(bytes.begin(), bytes.end());
  server_.route("/poster.png", png);
  server_.route("/junk.png", LoopbackHttpServer::Response::text("not an image"));
  // Bytes after the image's end are ignored by the decoder: only the size limit tells these
  // two apart.
  const auto padded = [&](size_t size) {
    LoopbackHttpServer::Response response = png;
    response.body.resize(size, '\0');
    return response;
  };
  // The limit is inclusive: exactly kMaxBytes loads, one byte more is refused.
  server_.route("/under-limit.png", padded(H5VideoPosterLoader::kMaxBytes));
  server_.route("/over-limit.png", padded(H5VideoPosterLoader::kMaxBytes + 1));

  // Only the first element names its type; the braces after it are converted to the same pair.
  for (const auto& [path, loaded] : {std::pair{"/poster.png", true},
                                     {"/junk.png", false},
                                     {"/under-limit.png", true},
                                     {"/over-limit.png", false}}) {
    const Ref<H5VideoPlayView> view = objc_new<H5VideoPlayView>();
    view->initWithFrame_withSetting_withStyles(
        {{0, 0}, {160, 90}},
        H5VideoPlaySetting::settingWithOptions(
            {{"src", server_.url("/a.mp4")}, {"poster", server_.url(path)}}),
        Json::object());
    ASSERT_NE(view->thumbImageView(), nullptr);
    // Returns as soon as an image is there. The refused posters never get one, so those two cases
    // use up the whole wait.
    loop().runUntil([&] { return view->thumbImageView()->image() != nullptr; }, 2);
    EXPECT_EQ(view->thumbImageView()->image() != nullptr, loaded) << path;
    view->destroy();
  }
}

// FFmpeg would take a self-signed certificate by default; the engine verifies it, and only the
// page's own raw engine options turn that off.
TEST_F(H5VideoHttpTest, ASelfSignedServerIsRefusedUnlessThePageTurnsVerifyingOff) {
  SelfSignedHttpsServer https(folder_->path().string());
  ASSERT_TRUE(https.running());
  play({{"src", https.url("/clip.mp4")}});
  EXPECT_FALSE(player_->isPreparedToPlay());
  // The next play() overwrites player_, so this one is shut down by hand.
  player_->shutdown();

  play({{"src", https.url("/clip.mp4")},
        {"advanced", {{{"type", "format"}, {"key", "tls_verify"}, {"value", 0}}}}});
  EXPECT_TRUE(player_->isPreparedToPlay());
}

}  // namespace
