// Wall-clock timing shared by the benchmark drivers, and curl's own transfer time for the
// download baselines.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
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
