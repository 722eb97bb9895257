// Writes a recording as it is made: 16-bit PCM in WAV or CAF, or AAC in ADTS frames. Every
// block is flushed to the file at once, so a reader may follow the file while it grows (the
// CAF layout puts the first sample at byte 4096, behind a "free" chunk). `finish` writes the
// final sizes; a writer destroyed unfinished finishes first. One thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/FFmpegSupport.h"

class AudioFileWriter {
 public:
  enum class Container { wav, caf, adts };
  static constexpr long kCafDataOffset = 4096;

  // Null, with `error` set, when the file cannot be made or the format cannot hold the audio.
  static std::unique_ptr<AudioFileWriter> open(const std::string& path, Container container,
                                               int rate, int channels, std::string& error);
  ~AudioFileWriter();
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Interleaved samples.
  bool write(const std::int16_t* samples, std::size_t frames);
  bool finish();

 private:
  AudioFileWriter(std::FILE* file, Container container, int rate, int channels);
  bool writeHeader();
  bool openEncoder(std::string& error);
  bool encodePending(bool last);
  bool drain();

  std::FILE* file_;
  const Container container_;
  const int rate_;
  const int channels_;
  std::uint64_t dataBytes_ = 0;
  bool finished_ = false;
  // AAC only.
  ffmpeg::Codec encoder_;
  ffmpeg::Frame frame_;
  ffmpeg::Packet packet_;
  std::vector<float> pending_;  // interleaved, less than one encoder frame
  std::int64_t nextPts_ = 0;
};
