// The picture half of the movie player engine: opens a source with the player's format
// options, decodes its video stream on its own thread (the decoder picks its thread count)
// and keeps the decoded pictures in a bounded queue for the player to present in order.
//
// Sources are confined by scheme: a path or "file:" URL reaches the file protocol only,
// "http"/"https" the web protocols (http, https, tls, tcp, crypto), "rtmp" rtmp over tcp and
// "rtsp" rtsp, rtp, udp and tcp; any other scheme fails. The whitelist is set after the
// page's own format options, so they cannot widen it. Web sources verify TLS against the
// system bundle unless the options say otherwise. Destroying the decoder interrupts any read.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/FFmpegSupport.h"
#include "platform/media/MoviePlayerOptions.h"

class VideoDecoder {
 public:
  enum class Phase { opening, ready, failed };

  struct Picture {
    std::shared_ptr<const AVFrame> frame;
    double time = 0;      // seconds
    double duration = 0;  // seconds until the next picture
  };

  static constexpr std::size_t kQueuedPictures = 8;
  static constexpr double kReadTimeoutSeconds = 10;
  static constexpr const char* kCertificateBundle = "/etc/ssl/certs/ca-certificates.crt";

  // The whitelist for a source, or empty when its scheme is not playable.
  static std::string protocolWhitelist(const std::string& url);

  // `changed` runs on the decoder's thread after its state moved; keep it short.
  VideoDecoder(std::string url, MoviePlayerOptions options, std::function<void()> changed);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  Phase phase() const;
  std::string failure() const;
  double duration() const;
  int width() const;
  int height() const;

  // The consumer's side: the oldest queued picture, null when none is queued.
  const Picture* front() const;
  void pop();
  std::size_t queued() const;
  // Seconds up to which pictures are decoded.
  double decodedUntil() const;
  // Every picture was decoded and handed over.
  bool drained() const;
  bool endOfSource() const;
  // Drops the queue and decodes from `seconds`; `accurate` also drops what lies before it.
  void seek(double seconds, bool accurate);
  bool seeking() const;

  // Waits (real time) until `count` pictures are queued, the source ended or failed.
  bool waitForPictures(std::size_t count, double realSeconds);
  // Waits until the decoder can do nothing more before the consumer takes a picture.
  bool settle(double realSeconds);

 private:
  void run();
  bool open();
  void decodeLoop();
  bool readPacket();
  void decodePacket(const AVPacket* packet);
  void queue(AVFrame* frame);
  void applySeek(double target, bool accurate);
  void fail(std::string message);
  bool idleLocked() const;
  static int interrupted(void* decoder);

  const std::string url_;
  const MoviePlayerOptions options_;
  const std::function<void()> changed_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable progress_;
  Phase phase_ = Phase::opening;
  std::string failure_;
  double duration_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::deque<Picture> pictures_;
  double decodedUntil_ = 0;
  bool endOfSource_ = false;
  bool seekPending_ = false;
  bool seekRunning_ = false;
  double seekTarget_ = 0;
  bool seekAccurate_ = false;
  bool stopping_ = false;

  // Decoder thread only.
  ffmpeg::Input input_;
  ffmpeg::Codec codec_;
  ffmpeg::Frame decoded_;
  ffmpeg::Packet packet_;
  int stream_ = -1;
  double dropUntil_ = -1;
  double nextTime_ = 0;
  double frameDuration_ = 0;

  std::thread thread_;
};
