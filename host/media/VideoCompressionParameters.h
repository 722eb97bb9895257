#pragma once

#include <string>

#include "platform/graphics/CGGeometry.h"

// The video compression settings that a page's options come down to: quality words win over
// the explicit scale and frame rate, and zeros mean "not given".
struct VideoCompressionParameters {
  double bitRate = 0;  // bits per second
  float scale = 0;
  double frameRate = 0;

  bool operator==(const VideoCompressionParameters&) const = default;

  // `quality` is the page's text as given (empty when absent); only the exact lower-case words
  // "low", "medium" and "high" count.
  static VideoCompressionParameters choose(const std::string& quality, unsigned long bitrate,
                                           unsigned long fps, float resolution);
  // Each side of the natural size cut to an integer, then scaled in single precision.
  static CGSize scaledSize(CGSize natural, float scale);
};
