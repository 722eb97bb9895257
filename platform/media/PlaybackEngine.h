// The audio half of the media player engine: opens a local file or an http(s) address with
// FFmpeg, demuxes and decodes it on its own thread into a bounded read-ahead of interleaved
// 16-bit samples (the source's rate, at most two channels), and hands the samples to one
// consumer (the player's sink) in order. Seeking drops the read-ahead and decodes from the
// new place, dropping what comes before it.
//
// Sources: a local path goes through FFmpeg's file protocol only; a remote address through
// "http,https,tls,tcp" only, with the certificate verified against the system's bundle, so
// neither a playlist in a file nor a redirect reaches another protocol. Reads that hang give
// up after `kReadTimeoutSeconds` of real time; destroying the engine interrupts any read.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/FFmpegSupport.h"

class PlaybackEngine {
 public:
  enum class Phase { opening, ready, failed };
  // Why a source failed: the network (connection, TLS, time-out) or the media (not audio,
  // no decoder, unreadable data).
  enum class Failure { none, network, media };

  struct State {
    Phase phase = Phase::opening;
    Failure failure = Failure::none;
    std::string message;
    double duration = 0;  // seconds; 0 while unknown
    double loadedStart = 0;
    double loadedEnd = 0;
    bool bufferEmpty = true;
    bool likelyToKeepUp = false;
    bool bufferFull = false;
  };

  static constexpr double kReadAheadSeconds = 10;
  static constexpr double kKeepUpSeconds = 1;
  static constexpr double kReadTimeoutSeconds = 10;
  static constexpr const char* kCertificateBundle = "/etc/ssl/certs/ca-certificates.crt";

  // `changed` runs on the engine's thread after its state moved (opened, failed, more
  // decoded, a seek done); keep it short. The thread starts at once.
  PlaybackEngine(std::string location, std::function<void()> changed);
  ~PlaybackEngine();
  PlaybackEngine(const PlaybackEngine&) = delete;
  PlaybackEngine& operator=(const PlaybackEngine&) = delete;

  static bool isRemote(const std::string& location);

  State state() const;
  int sampleRate() const;
  int channels() const;

  // The consumer's side. Copies up to `frames` frames into `out` and answers how many.
  std::size_t read(std::int16_t* out, std::size_t frames);
  // Seconds of the next frame `read` gives.
  double position() const;
  // The decoder reached the end of the source and every frame was read.
  bool drained() const;
  // The next read starts at `seconds`. `done` runs once on the engine's thread: true when
  // the engine got there, false when a later seek or the engine's end came first.
  void seek(double seconds, std::function<void(bool finished)> done);

  // Waits up to `realSeconds` until `frames` frames are read ahead, the source ended or it
  // failed; answers whether that many are there.
  bool waitForFrames(std::size_t frames, double realSeconds);
  // Waits up to `realSeconds` until the engine can do nothing more before the consumer reads:
  // failed, or opened with a full read-ahead or the whole source decoded and no seek
  // pending. Answers false when it was still busy (a source holding its data back).
  bool settle(double realSeconds);
  // `settle` for every engine alive, each with the whole bound.
  static bool settleAll(double realSeconds);

 private:
  struct PendingSeek {
    double target = 0;
    std::function<void(bool)> done;
  };

  void run();
  bool open();
  void decodeLoop();
  bool readPacket();
  bool decodePacket(const AVPacket* packet);
  void append(const AVFrame& frame);
  void applySeek(PendingSeek seek);
  void fail(Failure failure, std::string message);
  bool idleLocked() const;
  std::size_t bufferedFramesLocked() const;
  std::size_t capacityFramesLocked() const;
  static int interrupted(void* engine);

  const std::string location_;
  const std::function<void()> changed_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;      // the engine thread: room, a seek or the end
  std::condition_variable progress_;  // waiters: frames, a phase or idleness
  State state_;
  int rate_ = 0;
  int channels_ = 0;
  std::vector<std::int16_t> samples_;
  std::size_t head_ = 0;  // first unread sample in samples_
  double position_ = 0;
  bool endOfSource_ = false;
  bool seekRunning_ = false;
  std::vector<PendingSeek> seeks_;
  bool stopping_ = false;

  // Engine thread only.
  ffmpeg::Input input_;
  ffmpeg::Codec decoder_;
  ffmpeg::Resampler resampler_;
  ffmpeg::Frame decoded_;
  ffmpeg::Frame converted_;
  ffmpeg::Packet packet_;
  int stream_ = -1;
  double decodeTime_ = 0;  // seconds of the next decoded frame
  double dropUntil_ = -1;  // after a seek: frames before this time are dropped
  bool timeUnknown_ = false;

  std::thread thread_;
};
