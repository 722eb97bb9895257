/*
 * Turns a media URL into a queue of timed pictures, produced on one worker thread and taken by a
 * consumer through front() and pop(). The worker opens the source once, then loops: it waits on
 * wake_ for queue room, a seek or shutdown, reads a packet, decodes it and queues the frames.
 * Mutable state shared by both threads sits behind mutex_, while the FFmpeg objects and timing
 * fields belong to the worker. A seek is left as a pending request that the worker carries out
 * between packets. After a change the worker calls changed_ with the mutex released and notifies
 * progress_.
 */
#include "platform/media/VideoDecoder.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/foundation/PercentEncoding.h"

namespace {

// A negative wait becomes zero, so the caller's condition is tested once and the wait ends at
// once.
std::chrono::steady_clock::time_point realDeadline(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(std::max(0.0, seconds)));
}

// The scheme as written, or empty for a plain path.
std::string schemeOf(const std::string& url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return url.substr(0, colon);
}

bool isWeb(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

// With flags 0 a later entry replaces an earlier one of the same key, so the order of calls in
// open() decides which value wins.
void setEntries(AVDictionary** dictionary, const MoviePlayerOptions::Entries& entries) {
  for (const auto& [key, value] : entries) {
    FFmpegLibrary::api().av_dict_set(dictionary, key.c_str(), value.c_str(), 0);
  }
}

// The FFmpeg open calls swap the dictionary for one holding the entries they did not use; this
// frees the remainder on every return path.
struct DictionaryFreer {
  AVDictionary* dictionary = nullptr;
  ~DictionaryFreer() { FFmpegLibrary::api().av_dict_free(&dictionary); }
};

}  // namespace

std::string VideoDecoder::protocolWhitelist(const std::string& url) {
  const std::string scheme = schemeOf(url);
  if (scheme.empty() || scheme == "file") return "file";
  if (isWeb(scheme)) return "http,https,tls,tcp,crypto";
  if (scheme == "rtmp") return "rtmp,tcp";
  if (scheme == "rtsp") return "rtsp,rtp,udp,tcp";
  return {};
}

VideoDecoder::VideoDecoder(std::string url, MoviePlayerOptions options,
                           std::function<void()> changed)
    : url_(std::move(url)), options_(std::move(options)), changed_(std::move(changed)) {
  // Started in the body, once all members are initialised, because run() uses them immediately.
  thread_ = std::thread(&VideoDecoder::run, this);
}

VideoDecoder::~VideoDecoder() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the worker cannot miss it between testing its condition and going to
    // sleep. The join means changed_ must never destroy the decoder, as the thread would wait for
    // itself.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

VideoDecoder::Phase VideoDecoder::phase() const {
  std::lock_guard lock(mutex_);
  return phase_;
}

std::string VideoDecoder::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

double VideoDecoder::duration() const {
  std::lock_guard lock(mutex_);
  return duration_;
}

int VideoDecoder::width() const {
  std::lock_guard lock(mutex_);
  return width_;
}

int VideoDecoder::height() const {
  std::lock_guard lock(mutex_);
  return height_;
}

// The front picture stays put until the consumer pops it: only the consumer pops, and a
// seek (which clears the queue) comes from the consumer too.
const VideoDecoder::Picture* VideoDecoder::front() const {
  std::lock_guard lock(mutex_);
  // Null during a seek keeps pictures from the old position off the screen. The pointer survives
  // the worker's additions, since push_back on a deque leaves references to its elements valid.
  return pictures_.empty() || seekPending_ || seekRunning_ ? nullptr : &pictures_.front();
}

void VideoDecoder::pop() {
  {
    std::lock_guard lock(mutex_);
    if (!pictures_.empty()) pictures_.pop_front();
  }
  wake_.notify_all();
}

std::size_t VideoDecoder::queued() const {
  std::lock_guard lock(mutex_);
  return pictures_.size();
}

double VideoDecoder::decodedUntil() const {
  std::lock_guard lock(mutex_);
  return decodedUntil_;
}

bool VideoDecoder::drained() const {
  std::lock_guard lock(mutex_);
  return endOfSource_ && pictures_.empty() && !seekPending_ && !seekRunning_;
}

bool VideoDecoder::endOfSource() const {
  std::lock_guard lock(mutex_);
  return endOfSource_;
}

// Successive seeks overwrite each other, so only the newest target is left for the worker.
// decodedUntil_ has to be reset here because queue() only raises it: after a seek from 60 back to
// 10 it would otherwise stay at 60.
void VideoDecoder::seek(double seconds, bool accurate) {
  {
    std::lock_guard lock(mutex_);
    pictures_.clear();
    endOfSource_ = false;
    seekPending_ = true;
    seekTarget_ = std::max(0.0, seconds);
    seekAccurate_ = accurate;
    decodedUntil_ = seekTarget_;
  }
  wake_.notify_all();
}

bool VideoDecoder::seeking() const {
  std::lock_guard lock(mutex_);
  return seekPending_ || seekRunning_;
}

bool VideoDecoder::waitForPictures(std::size_t count, double realSeconds) {
  std::unique_lock lock(mutex_);
  // The result is the condition's value: false means the time ran out, but true also covers end
  // and failure, so callers must still check what is queued.
  return progress_.wait_until(lock, realDeadline(realSeconds), [&] {
    return (!seekPending_ && !seekRunning_ && pictures_.size() >= count) || endOfSource_ ||
           phase_ == Phase::failed;
  });
}

bool VideoDecoder::settle(double realSeconds) {
  std::unique_lock lock(mutex_);
  return progress_.wait_until(lock, realDeadline(realSeconds), [&] { return idleLocked(); });
}

bool VideoDecoder::idleLocked() const {
  if (phase_ == Phase::failed) return true;
  if (phase_ != Phase::ready || seekPending_ || seekRunning_) return false;
  return endOfSource_ || pictures_.size() >= kQueuedPictures;
}

// FFmpeg polls this during blocking input calls and aborts them on a nonzero result. It takes
// mutex_, which is not recursive, so input calls must not be made with that mutex held.
int VideoDecoder::interrupted(void* decoder) {
  auto* self = static_cast<VideoDecoder*>(decoder);
  std::lock_guard lock(self->mutex_);
  return self->stopping_ ? 1 : 0;
}

void VideoDecoder::fail(std::string message) {
  {
    std::lock_guard lock(mutex_);
    phase_ = Phase::failed;
    failure_ = std::move(message);
  }
  changed_();
  progress_.notify_all();
}

void VideoDecoder::run() {
  if (open()) decodeLoop();
}

bool VideoDecoder::open() {
  std::string missing;
  if (FFmpegLibrary::load(&missing) == nullptr) {
    fail(missing);
    return false;
  }
  const FFmpegLibrary& av = FFmpegLibrary::api();
  ffmpeg::quietLogs();
  static std::once_flag network;
  std::call_once(network, [] { FFmpegLibrary::api().avformat_network_init(); });

  const std::string whitelist = protocolWhitelist(url_);
  if (whitelist.empty()) {
    fail("unsupported source: " + schemeOf(url_));
    return false;
  }
  std::string url = url_;
  const std::string scheme = schemeOf(url_);
  // The prefix keeps a colon inside a path from being read as a protocol.
  if (scheme.empty()) url = "file:" + url;
  if (scheme == "file" && url.rfind("file://", 0) == 0) {
    url = "file:" + PercentEncoding::decode(url.substr(7)).value_or(url.substr(7));
  }

  DictionaryFreer options;
  if (isWeb(scheme)) {
    av.av_dict_set(&options.dictionary, "tls_verify", "1", 0);
    av.av_dict_set(&options.dictionary, "ca_file", kCertificateBundle, 0);
  }
  if (!scheme.empty() && scheme != "file") {
    // The option counts microseconds, so 10 seconds is passed as "10000000".
    av.av_dict_set(&options.dictionary, "rw_timeout",
                   std::to_string(static_cast<long long>(kReadTimeoutSeconds * 1e6)).c_str(), 0);
  }
  setEntries(&options.dictionary, options_.entries(MoviePlayerOptions::Category::format));
  av.av_dict_set(&options.dictionary, "protocol_whitelist", whitelist.c_str(), 0);
  // A null value deletes the key, so a blacklist among the player's options has no effect.
  av.av_dict_set(&options.dictionary, "protocol_blacklist", nullptr, 0);

  AVFormatContext* raw = av.avformat_alloc_context();
  if (raw == nullptr) {
    fail("out of memory");
    return false;
  }
  // Installed before opening, so that destroying the decoder can also interrupt a slow connection.
  raw->interrupt_callback = {&VideoDecoder::interrupted, this};
  // On failure FFmpeg frees the context itself, which is why input_ takes ownership only after
  // success.
  const int opened = av.avformat_open_input(&raw, url.c_str(), nullptr, &options.dictionary);
  if (opened < 0) {
    fail("cannot open media: " + ffmpeg::errorText(opened));
    return false;
  }
  input_.reset(raw);
  const int found = av.avformat_find_stream_info(input_.get(), nullptr);
  if (found < 0) {
    fail("cannot read media streams: " + ffmpeg::errorText(found));
    return false;
  }
  const AVCodec* codec = nullptr;
  stream_ = av.av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream_ < 0 || codec == nullptr || !ffmpeg::isVideoStream(*input_->streams[stream_])) {
    fail("no video to play");
    return false;
  }
  const AVStream& stream = *input_->streams[stream_];
  codec_.reset(av.avcodec_alloc_context3(codec));
  DictionaryFreer codecOptions;
  av.av_dict_set(&codecOptions.dictionary, "threads", "auto", 0);
  setEntries(&codecOptions.dictionary, options_.entries(MoviePlayerOptions::Category::codec));
  if (codec_ == nullptr || av.avcodec_parameters_to_context(codec_.get(), stream.codecpar) < 0 ||
      av.avcodec_open2(codec_.get(), codec, &codecOptions.dictionary) < 0) {
    fail("cannot decode the video");
    return false;
  }
  decoded_.reset(av.av_frame_alloc());
  packet_.reset(av.av_packet_alloc());
  if (decoded_ == nullptr || packet_ == nullptr) {
    fail("out of memory");
    return false;
  }
  const AVRational rate = ffmpeg::frameRateOf(stream);
  double duration = 0;
  // An unknown length stays 0 until readPacket() reaches the end and raises it to what was
  // decoded.
  if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0) {
    duration = static_cast<double>(input_->duration) / AV_TIME_BASE;
  }
  {
    std::lock_guard lock(mutex_);
    phase_ = Phase::ready;
    duration_ = duration;
    width_ = codec_->width;
    height_ = codec_->height;
  }
  nextTime_ = 0;
  // A rate of 30000/1001 gives about 0.0334 seconds, an unknown one 0.04. queue() uses this for
  // frames that carry no duration.
  frameDuration_ = rate.num > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 25;
  changed_();
  progress_.notify_all();
  return true;
}

void VideoDecoder::decodeLoop() {
  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] {
      // Room is checked before a packet is read, not for each frame, so a packet or the final
      // drain that yields several frames can take the queue past kQueuedPictures. At the end of
      // the source the worker sleeps until a seek or shutdown.
      return stopping_ || seekPending_ || (!endOfSource_ && pictures_.size() < kQueuedPictures);
    });
    if (stopping_) return;
    if (seekPending_) {
      const double target = seekTarget_;
      const bool accurate = seekAccurate_;
      // Both flags change under one lock, so seeking() never reads false between request and
      // execution.
      seekPending_ = false;
      seekRunning_ = true;
      lock.unlock();
      applySeek(target, accurate);
      continue;
    }
    lock.unlock();
    if (!readPacket()) return;
  }
}

void VideoDecoder::applySeek(double target, bool accurate) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const AVStream& stream = *input_->streams[stream_];
  const double start =
      stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time * av_q2d(stream.time_base);
  // Targets count from zero but the stream may not: target 10 with a start of 2 seconds and a
  // 1/90000 time base gives 1,080,000. The backward flag asks for a key frame at or before that
  // point, and the flush discards frames decoded from the old position.
  const auto timestamp = static_cast<int64_t>((target + start) / av_q2d(stream.time_base));
  av.av_seek_frame(input_.get(), stream_, timestamp, AVSEEK_FLAG_BACKWARD);
  av.avcodec_flush_buffers(codec_.get());
  dropUntil_ = accurate ? target : -1;
  {
    std::lock_guard lock(mutex_);
    seekRunning_ = false;
    pictures_.clear();
    endOfSource_ = false;
    // A seek that arrived meanwhile wins: its own turn clears what this one decodes.
  }
  changed_();
  progress_.notify_all();
}

bool VideoDecoder::readPacket() {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const int status = av.av_read_frame(input_.get(), packet_.get());
  if (status == AVERROR(EAGAIN)) return true;
  if (status < 0) {
    // A read aborted by shutdown must not pass for the end. Other errors do count as the end, and
    // the null packet then drains frames the codec still holds.
    if (interrupted(this)) return false;
    decodePacket(nullptr);
    {
      std::lock_guard lock(mutex_);
      // A seek made during the drain has already cleared the end flag; setting it again would
      // report the end for the new position.
      if (!seekPending_) endOfSource_ = true;
      if (!seekPending_ && decodedUntil_ > 0) duration_ = std::max(duration_, decodedUntil_);
    }
    changed_();
    progress_.notify_all();
    return true;
  }
  if (packet_->stream_index == stream_) decodePacket(packet_.get());
  av.av_packet_unref(packet_.get());
  return true;
}

void VideoDecoder::decodePacket(const AVPacket* packet) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  // A damaged packet is skipped: the next key frame repairs the picture.
  if (av.avcodec_send_packet(codec_.get(), packet) < 0 && packet != nullptr) return;
  while (av.avcodec_receive_frame(codec_.get(), decoded_.get()) >= 0) {
    queue(decoded_.get());
    av.av_frame_unref(decoded_.get());
  }
  // A drained codec accepts no more packets until flushed, and a later seek may need it again.
  if (packet == nullptr) av.avcodec_flush_buffers(codec_.get());
}

void VideoDecoder::queue(AVFrame* frame) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const AVStream& stream = *input_->streams[stream_];
  const double start =
      stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time * av_q2d(stream.time_base);
  double time = nextTime_;
  if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
    // Undoes the offset that applySeek() adds: 1,080,000 / 90000 - 2 is 10 again. Without a
    // timestamp the picture starts where the previous one ended.
    time = frame->best_effort_timestamp * av_q2d(stream.time_base) - start;
  }
  const double duration =
      frame->pkt_duration > 0 ? frame->pkt_duration * av_q2d(stream.time_base) : frameDuration_;
  nextTime_ = time + duration;
  // For target 10, a picture from 9.96 to 10.00 is dropped, while one from 9.98 to 10.02 covers
  // the target and is kept. The margin absorbs rounding, and the first kept picture ends the
  // dropping.
  if (dropUntil_ >= 0 && time + duration <= dropUntil_ + 1e-6) return;
  dropUntil_ = -1;
  // The clone references the same pixel buffers, so decoded_ can be reused while the consumer
  // holds the picture, even after pop().
  AVFrame* copy = av.av_frame_clone(frame);
  if (copy == nullptr) return;
  std::shared_ptr<const AVFrame> picture(copy, [](const AVFrame* owned) {
    AVFrame* doomed = const_cast<AVFrame*>(owned);
    FFmpegLibrary::api().av_frame_free(&doomed);
  });
  {
    std::unique_lock lock(mutex_);
    // seek() has just emptied the queue; a frame from the old position must not slip back in.
    if (seekPending_ || stopping_) return;
    pictures_.push_back({std::move(picture), std::max(0.0, time), duration});
    decodedUntil_ = std::max(decodedUntil_, time + duration);
  }
  changed_();
  progress_.notify_all();
}
