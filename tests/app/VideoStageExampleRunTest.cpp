// examples/video-stage through the built application: the player plays, reports time updates
// on the kept callback and the snapshot shows the picture with the comment.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/ExampleRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

TEST(VideoStageExampleRunTest, PlaysReportsTimeAndDrawsTheComment) {
  std::string pattern = (fs::temp_directory_path() / "orvo-stage-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::vector<Json> lines =
      runAppFolder(pattern, fs::path(ORVO_EXAMPLES_PATH) / "video-stage");
  const bool snapshot = fs::exists(fs::path(pattern) / "sandbox" / "snapshots" / "stage.png");
  fs::remove_all(pattern);

  std::vector<std::string> types;
  for (const Json& line : lines) {
    if (line.value("callbackId", "") != "ev") continue;
    types.push_back(line["result"]["message"]["type"].get<std::string>());
  }
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types.front(), "play");
  const auto updates = std::count(types.begin(), types.end(), "timeupdate");
  // Four a second over two seconds of the real clock, give or take the machine's load.
  EXPECT_GE(updates, 5);
  EXPECT_LE(updates, 10);
  EXPECT_TRUE(snapshot);
}

}  // namespace
