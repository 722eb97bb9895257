// The clip the simulated camera records when the device holds no video of its own: H.264
// pictures (a gradient that moves, so frames differ) and an AAC tone, in a QuickTime file, as
// a phone's camera writes. Any thread.
#pragma once

#include <string>

class CameraClipWriter {
 public:
  static constexpr int kFramesPerSecond = 15;

  // Writes `seconds` of video (one picture at least) at `width` x `height` pixels (even sizes,
  // at least 16) to `path`. Answers an empty text, or what went wrong.
  static std::string write(const std::string& path, double seconds, int width, int height);
};
