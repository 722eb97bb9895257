// Runs the built application (ORVO_APP_PATH) on an application folder, as `tools/run` does.
#pragma once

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

// The lines it printed, each read as JSON (a line that is none reads as discarded); the
// sandbox is `root`/sandbox. Expects the run to end with status 0.
inline std::vector<nlohmann::ordered_json> runAppFolder(const std::filesystem::path& root,
                                                        const std::filesystem::path& folder) {
  const std::filesystem::path out = root / "stdout";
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<nlohmann::ordered_json> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
  }
  return lines;
}
