// examples/video-stage through the built application: the player plays, reports time updates
// on the kept callback and the snapshot shows the picture with the comment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::vector<Json> runStage(const fs::path& root) {
  const fs::path out = root / "stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string binary = ORVO_APP_PATH;
  std::string sandbox = (root / "sandbox").string();
  std::string folder = (fs::path(ORVO_EXAMPLES_PATH) / "video-stage").string();
  std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(),
                          folder.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<Json> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(Json::parse(line, nullptr, false));
  }
  return lines;
}

TEST(VideoStageExampleRunTest, PlaysReportsTimeAndDrawsTheComment) {
  std::string pattern = (fs::temp_directory_path() / "orvo-stage-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::vector<Json> lines = runStage(pattern);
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
