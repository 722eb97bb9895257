// Wall-clock timing shared by the benchmark drivers, and curl's own transfer time for the
// download baselines.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double millis(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return secondsSince(start) * 1000;
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Read from curl itself, so its process start-up is not counted against it.
inline double throughCurlCommand(const std::string& url) {
  const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + url + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  double seconds = 0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  pclose(pipe);
  return seconds;
}

// CPU time (ms) the calling thread spends in `work`: for single-threaded work on a shared
// machine, where wall time also counts the moments other processes hold the core.
inline double threadCpuMillis(const std::function<void()>& work) {
  auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
  };
  const double start = now();
  work();
  return now() - start;
}

// Medians of `rounds` timings (ms) of two sides of a comparison, run alternately (ours, then
// the baseline, in every round) so that a shared machine's slow moments fall on both sides.
// `measure` is `millis` (wall time) unless given.
struct AlternatedMedians {
  double ours;
  double baseline;
};
inline AlternatedMedians alternatedMedians(
    int rounds, const std::function<void()>& ours, const std::function<void()>& baseline,
    double (*measure)(const std::function<void()>&) = millis) {
  std::vector<double> oursTimes;
  std::vector<double> baselineTimes;
  for (int round = 0; round < rounds; ++round) {
    oursTimes.push_back(measure(ours));
    baselineTimes.push_back(measure(baseline));
  }
  return {median(oursTimes), median(baselineTimes)};
}

// A command's exit status as success; its output is discarded.
inline bool runQuietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Medians of `rounds` wall timings (ms) of several sides of a comparison, after one warm-up
// run of each, the sides taking turns in every round; -1 for a side that fails (answers false).
inline std::vector<double> alternatedMedianMs(int rounds,
                                              const std::vector<std::function<bool()>>& sides) {
  std::vector<bool> ok;
  for (const auto& side : sides) ok.push_back(side());
  std::vector<std::vector<double>> times(sides.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < sides.size(); ++i) {
      if (!ok[i]) continue;
      auto start = std::chrono::steady_clock::now();
      ok[i] = sides[i]();
      times[i].push_back(secondsSince(start) * 1000);
    }
  }
  std::vector<double> medians;
  for (std::size_t i = 0; i < sides.size(); ++i) medians.push_back(ok[i] ? median(times[i]) : -1);
  return medians;
}
