// A crop ratio offered besides the grid's built-in ones.
#pragma once

#include <optional>
#include <string>

class LFExtraAspectRatio {
 public:
  virtual ~LFExtraAspectRatio() = default;
  virtual int lf_aspectWidth() const = 0;
  virtual int lf_aspectHeight() const = 0;
  // Nothing stands for the default "x".
  virtual std::optional<std::string> lf_aspectDelimiter() const = 0;
  // Whether the ratio turns with the picture's orientation.
  virtual bool autoAspectRatio() const = 0;
};
