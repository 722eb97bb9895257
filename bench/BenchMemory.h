// The process's resident memory as the kernel counts it, for the benchmarks' memory figures.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

// A "VmRSS:" or "VmHWM:" (peak) line of /proc/self/status, in kB.
inline long kilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field)) return std::atol(line.c_str() + std::string(field).size());
  }
  return 0;
}

// Starts the peak ("VmHWM:") again from the current resident size.
inline void resetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
