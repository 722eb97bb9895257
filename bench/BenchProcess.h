// Command-line baselines: running a tool as a shell would, and alternating runs of ours and
// the tool's so that both see the same machine.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"

extern char** environ;

struct BenchMedians {
  double ours;
  double tool;
};

// The two sides' runs alternate; each answers its own time, and `prepare` runs untimed before
// each. Medians of the runs.
inline BenchMedians alternated(int runs, const std::function<double()>& ours,
                               const std::function<double()>& tool,
                               const std::function<void()>& prepare = {}) {
  std::vector<double> oursTimes;
  std::vector<double> toolTimes;
  for (int run = 0; run < runs; ++run) {
    if (prepare) prepare();
    oursTimes.push_back(ours());
    if (prepare) prepare();
    toolTimes.push_back(tool());
  }
  return {median(oursTimes), median(toolTimes)};
}

// Runs a tool with its output thrown away, as a shell would with "> /dev/null".
inline void runTool(std::vector<std::string> arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s failed\n", argv[0]);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}
