#pragma once

#include <string>

// The host's reading of a length a page writes as text, measured against a staff length:
// "120" and "120px" are points, "50%" is that share of the staff; blanks around the number
// are allowed. Answers 0 with the length in `length`, or -1 (leaving it) when the text is no
// such length.
class MVRMeasure {
 public:
  static int getMeasure_withStaff(const std::string& text, double staff, double& length);
};
