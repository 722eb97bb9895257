// The whole `orvo-app` process on bench/startup-app (a small sensors application), as the
// run command starts it: CPU time (user and system, from the kernel's accounting of the
// finished child) of each run in a fresh sandbox, median of the runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/BenchTiming.h"

namespace {

constexpr int kRuns = 15;

double milliseconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// CPU milliseconds of one run of the program (orvo-app on the start-up application, or `/bin/true`,
// the floor any process start pays on this machine at this moment); negative when it cannot start
// or fails.
double runOnce(const char* program, const std::string& sandbox) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    execl(program, program, "--sandbox", sandbox.c_str(), ORVO_STARTUP_APP_PATH, nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvo-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  std::vector<double> cpu;
  std::vector<double> floor;
  for (int run = 0; run < kRuns; ++run) {
    const std::string sandbox = pattern + "/run" + std::to_string(run);
    const double ms = runOnce(ORVO_APP_PATH, sandbox);
    const double floorMs = runOnce("/bin/true", sandbox);
    if (ms < 0 || floorMs < 0) {
      std::fprintf(stderr, "orvo-app failed on the start-up application\n");
      return 1;
    }
    cpu.push_back(ms);
    floor.push_back(floorMs);
  }
  std::filesystem::remove_all(pattern);
  std::printf("orvo-app on bench/startup-app, %d runs, CPU ms: median %.1f (/bin/true %.2f)\n",
              kRuns, median(cpu), median(floor));
  BenchReport::atMost("orvo-app start to exit on bench/startup-app (CPU)", median(cpu), "ms", 25);
  BenchReport::info("orvo-app on bench/startup-app vs /bin/true (CPU; the machine's load)",
                    median(cpu), median(floor), "ms");
  return 0;
}
