// Small media files written by the tests themselves with FFmpeg's own encoders.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TestClip {
  int width = 160;
  int height = 120;
  int fps = 30;
  int frames = 30;
  bool video = true;
  bool audio = true;  // a 440 Hz stereo tone at 44.1 kHz
  // QuickTime display matrix: 16.16 fixed point, translation in the last row.
  std::optional<std::array<int32_t, 9>> displayMatrix;
  // Container tags, e.g. {"title", "Song"}.
  std::vector<std::pair<std::string, std::string>> tags;

  // Writes H.264 and AAC in MP4; answers an empty text or what went wrong.
  std::string write(const std::filesystem::path& path) const;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
