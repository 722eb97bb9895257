// One run of VideoTranscoder: demux, decode, scale and resample, encode, mux. Internal.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/media/FFmpegSupport.h"
#include "platform/media/VideoTranscoder.h"

class TranscodeSession {
 public:
  // The session keeps references, not copies, to both arguments, so they must outlive run().
  // runSession meets this by creating and running the session in one expression.
  TranscodeSession(const VideoTranscodeOptions& options, const std::atomic<bool>& cancelled);
  VideoTranscodeResult run();

 private:
  // The stream pointers do not own anything: FFmpeg's format contexts own their AVStream objects,
  // so a lane must neither free them nor use them once the context is gone.
  struct Lane {
    AVStream* source = nullptr;
    ffmpeg::Codec decoder;
    ffmpeg::Codec encoder;
    AVStream* output = nullptr;
  };

  bool fail(MediaErrorCode code, std::string message);
  bool check(int status, const char* what);
  bool openSource();
  bool openDecoder(Lane& lane);
  bool openOutput();
  bool addVideoEncoder();
  bool addAudioEncoder();
  bool addOutputStream(Lane& lane);
  bool writeHeader();
  bool pump();
  bool decode(Lane& lane, const AVPacket* packet);
  bool takeVideoFrame(AVFrame& frame);
  bool takeAudioFrame(AVFrame* frame);
  bool drainAudioFifo(bool all);
  bool encode(Lane& lane, AVFrame* frame);
  bool finish();
  std::int64_t sinceOrigin(const AVStream& stream, std::int64_t timestamp) const;

  const VideoTranscodeOptions& options_;
  const std::atomic<bool>& cancelled_;
  std::string partialPath_;
  MediaError error_;
  VideoTranscodePlan plan_;

  ffmpeg::Input input_;
  ffmpeg::Output output_;
  // Declared after input_ and output_, so the lanes and their codecs are destroyed before the
  // contexts their streams belong to.
  Lane video_;
  Lane audio_;
  ffmpeg::Packet packet_;   // read from the source
  ffmpeg::Packet encoded_;  // from an encoder, on its way to the file
  ffmpeg::Frame decoded_;
  ffmpeg::Frame scaled_;
  ffmpeg::Scaler scaler_;
  ffmpeg::Resampler resampler_;
  ffmpeg::Fifo fifo_;

  // AV_TIME_BASE is 1,000,000 ticks per second, so 2.5 seconds is 2,500,000 here.
  std::int64_t origin_ = 0;  // in AV_TIME_BASE units
  std::int64_t nextVideoIndex_ = 0;
  std::int64_t videoFramesWritten_ = 0;
  std::int64_t nextAudioSample_ = -1;
};
