#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/foundation/NSHTTPCookieStorage.h"
#include "platform/media/MoviePlayerController.h"
#include "plugins/media/video/H5VideoEngineSetup.h"
#include "tests/platform/foundation/RunLoopFixture.h"
#include "tests/platform/media/TestClip.h"
#include "tests/support/LoopbackHttpServer.h"

namespace {

using Json = nlohmann::ordered_json;

class H5VideoHttpTest : public RunLoopFixture {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=s=64x48:r=10:d=1 -c:v libx264 "
        "-pix_fmt yuv420p -movflags +faststart '" +
        (*folder_ / "clip.mp4").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(*folder_ / "clip.mp4", std::ios::binary);
    std::ostringstream bytes;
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
    server_.route("/hop.mp4",
                  LoopbackHttpServer::Response::redirect(
                      302, "http://localhost:" + std::to_string(server_.port()) + "/b.mp4"));
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->setCookiesFromHeaders({"sid=42; Path=/"},
                                                                          server_.url("/"));
  }
  void TearDown() override {
    if (player_ != nullptr) player_->shutdown();
    NSHTTPCookieStorage::sharedHTTPCookieStorage()->deleteAllCookies();
    RunLoopFixture::TearDown();
  }

  void play(const Json& options) {
    const Ref<H5VideoPlaySetting> setting = H5VideoPlaySetting::settingWithOptions(options);
    const H5VideoEngineSetup setup = H5VideoEngineSetup::forSetting(*setting);
    player_ = MoviePlayerController::playerWithContentURL(setup.contentURL, setup.options);
    player_->prepareToPlay();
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
  const LoopbackHttpServer::Request& request = requests.front();
  EXPECT_EQ(request.header("Cookie"), "sid=42");
  EXPECT_EQ(request.header("X-Token"), "t1");
  EXPECT_EQ(request.header("User-Agent"), "Page/1");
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
  EXPECT_FALSE(requests[1].hasHeader("Cookie"));
}

}  // namespace
