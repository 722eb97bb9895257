// Runs the built application on one of the shipped examples, as a user starts it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

// orvo-app on examples/NAME with its sandbox at ROOT/sandbox, standard output written to
// ROOT/stdout and standard error dropped. Answers whether it started and exited with 0.
inline bool runExampleApp(const std::string& name, const std::filesystem::path& root) {
  const std::filesystem::path out = root / "stdout";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string binary = ORVO_APP_PATH;
  std::string sandbox = (root / "sandbox").string();
  std::string folder = (std::filesystem::path(ORVO_EXAMPLES_PATH) / name).string();
  std::vector<char*> argv{binary.data(), const_cast<char*>("--sandbox"), sandbox.data(),
                          folder.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  const bool started =
      posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
