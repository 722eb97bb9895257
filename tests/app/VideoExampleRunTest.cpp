// examples/video through the built application: the page's taps reach the inline player (the
// centre play button, the picture, the full-screen button), the page hears it go full screen
// in landscape, and the native page's video element reports "play".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ExampleRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(VideoExampleRunTest, TapsTakeThePlayerFullScreenAndTheElementPlays) {
  std::string pattern = (fs::temp_directory_path() / "orvo-video-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::vector<Json> lines = runAppFolder(pattern, fs::path(ORVO_EXAMPLES_PATH) / "video");
  const bool snapshot = fs::exists(fs::path(pattern) / "sandbox" / "snapshots" / "full.png");
  fs::remove_all(pattern);

  std::vector<Json> fullScreen;
  std::vector<Json> elementEvents;
  for (const Json& line : lines) {
    if (line.value("callbackId", "") == "fs") fullScreen.push_back(line);
    if (line.value("ref", "") == "n1" && line.contains("event")) elementEvents.push_back(line);
  }
  ASSERT_EQ(fullScreen.size(), 1u);
  EXPECT_EQ(fullScreen[0].dump(),
            R"({"frame":"demo","callbackId":"fs","result":{"status":1,"message":{"detail":)"
            R"({"fullScreen":true,"direction":"horizontal"}},"keepCallback":true}})");
  ASSERT_EQ(elementEvents.size(), 1u);
  EXPECT_EQ(elementEvents[0]["event"], "play");
  EXPECT_EQ(elementEvents[0]["params"], (Json{{"detail", Json::object()}}));
  EXPECT_TRUE(snapshot);
}

}  // namespace
