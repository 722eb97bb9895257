// Audio files made by the tests with the ffmpeg command (a sine tone of FFmpeg's own lavfi
// source), so no binary fixture is kept.
#pragma once

#include <filesystem>
#include <string>

struct TestTone {
  double seconds = 2;
  int frequency = 440;
  int rate = 44'100;
  int channels = 1;
  // FFmpeg's encoder name; the container comes from the file's extension.
  std::string codec = "libmp3lame";

  // Answers an empty text, or what went wrong.
  std::string write(const std::filesystem::path& path) const;
};
