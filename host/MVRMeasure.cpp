/*
 * Turns a measure such as "12px" or "50%" into a length, answering 0 on success and -1 for text it
 * refuses.
 */
#include "host/MVRMeasure.h"

#include <cmath>
#include <cstdlib>

int MVRMeasure::getMeasure_withStaff(const std::string& text, double staff, double& length) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double number = std::strtod(begin, &end);
  if (end == begin || !std::isfinite(number)) return -1;
  std::string unit(end);
  const auto last = unit.find_last_not_of(" \t");
  unit = last == std::string::npos ? "" : unit.substr(0, last + 1);
  if (unit.empty() || unit == "px") {
    length = number;
  } else if (unit == "%") {
    // A percentage is taken of `staff`: "50%" with 320 gives 160.
    length = number * staff / 100;
  } else {
    return -1;
  }
  return std::isfinite(length) ? 0 : -1;
}
