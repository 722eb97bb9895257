// examples/audio through the built application: a player with background control paused from
// the lock screen, then the now-playing line.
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

std::vector<Json> runExample(const fs::path& root) {
  const fs::path out = root / "stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string binary = ORVO_APP_PATH;
  std::string sandbox = (root / "sandbox").string();
  std::string folder = (fs::path(ORVO_EXAMPLES_PATH) / "audio").string();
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
  for (std::string line; std::getline(in, line);)
    lines.push_back(Json::parse(line, nullptr, false));
  return lines;
}

TEST(AudioExampleRunTest, PausedFromTheLockScreenAfterHalfASecond) {
  std::string pattern = (fs::temp_directory_path() / "orvo-audio-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::vector<Json> lines = runExample(pattern);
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
