// examples/dialogs through the built application, on both dialog generations: an action sheet
// snapshot and its destructive choice, then a date pick answered in the device's time zone.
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

std::vector<Json> runFolder(const fs::path& root, const fs::path& folder) {
  const fs::path out = root / "stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string binary = ORVO_APP_PATH;
  std::string sandbox = (root / "sandbox").string();
  std::string app = folder.string();
  std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(), app.data(),
                          nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_TRUE(WIFEXITED(status));
  std::vector<Json> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(Json::parse(line, nullptr, false));
  }
  return lines;
}

TEST(DialogsExampleRunTest, SheetAndDatePickAnswerTheSameOnBothGenerations) {
  for (int generation : {3, 2}) {
    SCOPED_TRACE(generation);
    std::string pattern = (fs::temp_directory_path() / "orvo-dialogs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    const fs::path folder = root / "app";
    fs::copy(fs::path(ORVO_EXAMPLES_PATH) / "dialogs", folder, fs::copy_options::recursive);
    Json manifest = Json::parse(std::ifstream(folder / "manifest.json"));
    manifest["device"]["osGenerationCode"] = generation;
    std::ofstream(folder / "manifest.json") << manifest.dump();

    const std::vector<Json> lines = runFolder(root, folder);
    const bool snapshot = fs::is_regular_file(root / "sandbox" / "snapshots" / "sheet.png");
    fs::remove_all(root);
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_EQ(lines[0], Json::parse(R"({"frame":"dialogs","callbackId":"as1",
                                       "result":{"status":1,"message":2,"keepCallback":false}})"));
    EXPECT_EQ(lines[1]["result"]["message"], "2020/12/25 09:30:00");
    EXPECT_TRUE(snapshot);
  }
}

}  // namespace
