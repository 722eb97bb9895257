// examples/audio through the built application: a player with background control paused from
// the lock screen, then the now-playing line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ExampleRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(AudioExampleRunTest, PausedFromTheLockScreenAfterHalfASecond) {
  std::string pattern = (fs::temp_directory_path() / "orvo-audio-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::vector<Json> lines = runAppFolder(pattern, fs::path(ORVO_EXAMPLES_PATH) / "audio");
  fs::remove_all(pattern);
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[0],
            Json::parse(R"({"frame":"demo","sync":"Audio.AudioSyncExecMethod","value":null})"));
  EXPECT_EQ(lines[1], Json::parse(R"({"frame":"demo","callbackId":"onPause",
                                     "result":{"status":1,"message":"","keepCallback":true}})"));
  const Json& info = lines[2]["nowPlaying"];
  EXPECT_EQ(info["MPMediaItemPropertyTitle"], "Tone");
  EXPECT_NEAR(info["MPMediaItemPropertyPlaybackDuration"].get<double>(), 2, 0.01);
  // The real clock: half a second, give or take the machine's load.
  EXPECT_NEAR(info["MPNowPlayingInfoPropertyElapsedPlaybackTime"].get<double>(), 0.5, 0.25);
  EXPECT_EQ(info["MPNowPlayingInfoPropertyPlaybackRate"], 0);
}

}  // namespace
