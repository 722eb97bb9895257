// The rows a benchmark contributes to the table `tools/bench` prints. A benchmark declares
// its own rows by calling these once per figure; each becomes one tab-separated line on
// standard output starting with "@row", which the driver collects from every benchmark:
//   @row <TAB> work <TAB> ours <TAB> baseline <TAB> ratio <TAB> target <TAB> met
// Figures carry their unit in the text ("1.23 ms", "1.1M calls/s"); "-" marks an empty cell.
#pragma once

#include <cstdio>
#include <string>

class BenchReport {
 public:
  // Two timings of the same work (lower is better); met when ours / baseline <= maxRatio.
  static void ratio(const std::string& work, double ours, double baseline, const std::string& unit,
                    double maxRatio) {
    const double r = ours / baseline;
    row(work, figure(ours, unit), figure(baseline, unit), fixed(r, 2) + "x",
        "<= " + fixed(maxRatio, 2) + "x", r <= maxRatio ? "yes" : "NO");
  }
  // A figure that must reach a floor (throughput), with no baseline.
  static void atLeast(const std::string& work, double ours, const std::string& unit, double floor) {
    row(work, figure(ours, unit), "-", "-", ">= " + figure(floor, unit),
        ours >= floor ? "yes" : "NO");
  }
  // A figure that must stay under a ceiling (time, allocations), with no baseline.
  static void atMost(const std::string& work, double ours, const std::string& unit,
                     double ceiling) {
    row(work, figure(ours, unit), "-", "-", "<= " + figure(ceiling, unit),
        ours <= ceiling ? "yes" : "NO");
  }
  // A figure reported beside its baseline with no target set for it.
  static void info(const std::string& work, double ours, double baseline, const std::string& unit) {
    row(work, figure(ours, unit), figure(baseline, unit), fixed(ours / baseline, 2) + "x", "-",
        "-");
  }

 private:
  static std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
  }
  // Three significant digits at most, large numbers in k or M.
  static std::string figure(double value, const std::string& unit) {
    const char* scale = "";
    if (value >= 1e6) {
      value /= 1e6;
      scale = "M";
    } else if (value >= 1e4) {
      value /= 1e3;
      scale = "k";
    }
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : 2;
    return fixed(value, decimals) + scale + " " + unit;
  }
  static void row(const std::string& work, const std::string& ours, const std::string& baseline,
                  const std::string& ratio, const std::string& target, const char* met) {
    std::printf("@row\t%s\t%s\t%s\t%s\t%s\t%s\n", work.c_str(), ours.c_str(), baseline.c_str(),
                ratio.c_str(), target.c_str(), met);
    std::fflush(stdout);
  }
};
