/*
 * Plays one audio source through a worker thread and a shared sample buffer. run() opens the
 * source, then decodeLoop() either applies the newest seek or reads one packet, whose samples
 * travel through readPacket(), decodePacket() and append() into samples_, where read() takes them.
 * mutex_ guards what both sides touch, while the FFmpeg objects stay with the worker and are used
 * without it. wake_ tells the worker about room, a seek or the end; progress_ tells waiters that
 * something moved. Callbacks run with mutex_ released, so they may call back into methods that
 * lock it.
 */
#include "platform/media/PlaybackEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// Function-local statics are built on first use, so an engine created during static initialisation
// still finds a working mutex and list.
std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<PlaybackEngine*>& registry() {
  static std::vector<PlaybackEngine*> engines;
  return engines;
}

// A negative wait becomes zero, so the deadline is now and the waiter still tests its condition
// once.
std::chrono::steady_clock::time_point realDeadline(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
             std::chrono::duration<double>(std::max(0.0, seconds)));
}

bool startsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Compaction moves the unread samples to the front once the read part is both large and
// most of the vector, so reading stays linear and the vector stays near the read-ahead size.
constexpr std::size_t kCompactAfterSamples = 1 << 16;

}  // namespace

// The engine is registered before its thread starts, and the thread starts last, when the other
// members are already initialised.
PlaybackEngine::PlaybackEngine(std::string location, std::function<void()> changed)
    : location_(std::move(location)), changed_(std::move(changed)) {
  {
    std::lock_guard lock(registryMutex());
    registry().push_back(this);
  }
  thread_ = std::thread(&PlaybackEngine::run, this);
}

// Leaving the registry comes first: settleAll() holds the registry lock while it waits on engines,
// so this blocks until such a call is over and no later one can find the engine. The join then
// waits for the worker, so the destructor must not run on the engine's own thread, for example
// from a callback.
PlaybackEngine::~PlaybackEngine() {
  {
    std::lock_guard lock(registryMutex());
    std::erase(registry(), this);
  }
  {
    std::lock_guard lock(mutex_);
    // Set under mutex_ so that the worker cannot test its wait condition, miss the change and then
    // sleep through the notification.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool PlaybackEngine::isRemote(const std::string& location) {
  return startsWith(location, "http://") || startsWith(location, "https://");
}

// Works on a copy and fills in the buffer figures at the time of the call. With position_ at 3 s
// and 96000 frames buffered at 48000 Hz, the loaded range is 3 to 5 s. Before the source is ready,
// or after a failure, the stored state is returned as it is.
PlaybackEngine::State PlaybackEngine::state() const {
  std::lock_guard lock(mutex_);
  State state = state_;
  if (state.phase != Phase::ready || rate_ <= 0) return state;
  const std::size_t buffered = bufferedFramesLocked();
  state.loadedStart = position_;
  state.loadedEnd = position_ + static_cast<double>(buffered) / rate_;
  state.bufferEmpty = starved_;
  state.likelyToKeepUp =
      endOfSource_ || buffered >= static_cast<std::size_t>(kKeepUpSeconds * rate_);
  state.bufferFull = endOfSource_ || buffered >= capacityFramesLocked();
  return state;
}

int PlaybackEngine::sampleRate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

int PlaybackEngine::channels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}

std::size_t PlaybackEngine::read(std::int16_t* out, std::size_t frames) {
  std::size_t count = 0;
  {
    std::lock_guard lock(mutex_);
    // No channels means the source has not opened yet; returning here also avoids dividing by a
    // zero rate_ below.
    if (channels_ == 0) return 0;
    count = std::min(frames, bufferedFramesLocked());
    // A short read counts as starvation only when more data is still due from the current place,
    // not at the end of the source or while a seek waits.
    if (count < frames && !endOfSource_ && seeks_.empty()) starved_ = true;
    const std::size_t values = count * channels_;
    std::memcpy(out, samples_.data() + head_, values * sizeof(std::int16_t));
    head_ += values;
    position_ += static_cast<double>(count) / rate_;
    // With head_ at 70000 of 120000 samples the 50000 unread ones move to the front; of 200000
    // they stay, because the read part is not yet half.
    if (head_ >= kCompactAfterSamples && head_ * 2 >= samples_.size()) {
      samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }
  if (count > 0) wake_.notify_all();
  return count;
}

double PlaybackEngine::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

bool PlaybackEngine::drained() const {
  std::lock_guard lock(mutex_);
  return endOfSource_ && bufferedFramesLocked() == 0 && seeks_.empty();
}

// position_ changes at once, so position() answers the target before the worker has moved.
// Dropping the samples and clearing endOfSource_ here keeps read() from returning sound from the
// old place.
void PlaybackEngine::seek(double seconds, std::function<void(bool)> done) {
  {
    std::lock_guard lock(mutex_);
    position_ = std::max(0.0, seconds);
    samples_.clear();
    head_ = 0;
    endOfSource_ = false;
    seeks_.push_back({position_, std::move(done)});
  }
  wake_.notify_all();
}

bool PlaybackEngine::waitForFrames(std::size_t frames, double realSeconds) {
  std::unique_lock lock(mutex_);
  const auto enough = [&] {
    return (seeks_.empty() && !seekRunning_ && bufferedFramesLocked() >= frames) || endOfSource_ ||
           state_.phase == Phase::failed || stopping_;
  };
  progress_.wait_until(lock, realDeadline(realSeconds), enough);
  // The wait can also end through a time-out, a failure or the end of the source, so the frame
  // count is tested again.
  return bufferedFramesLocked() >= frames && seeks_.empty();
}

// Every state change queues the item's main-queue refresh before it wakes these waiters, so
// once settled the news is already on the run loop.
bool PlaybackEngine::settle(double realSeconds) {
  std::unique_lock lock(mutex_);
  return progress_.wait_until(lock, realDeadline(realSeconds), [&] { return idleLocked(); });
}

bool PlaybackEngine::settleAll(double realSeconds) {
  // The lock is held for the whole wait, so no engine can be added or destroyed while the list is
  // walked.
  std::lock_guard lock(registryMutex());
  bool settled = true;
  // settle() stands to the left of && so that the remaining engines are still waited for after one
  // has timed out.
  for (PlaybackEngine* engine : registry()) settled = engine->settle(realSeconds) && settled;
  return settled;
}

bool PlaybackEngine::idleLocked() const {
  if (state_.phase == Phase::failed) return true;
  if (state_.phase != Phase::ready || !seeks_.empty() || seekRunning_) return false;
  return endOfSource_ || bufferedFramesLocked() >= capacityFramesLocked();
}

// Counts whole frames, not samples: 1000 samples with head_ at 200 and two channels make 400
// frames. The caller must hold mutex_, as for the other methods ending in Locked.
std::size_t PlaybackEngine::bufferedFramesLocked() const {
  return channels_ == 0 ? 0 : (samples_.size() - head_) / channels_;
}

// Ten seconds at 44100 Hz give 441000 frames. This is the level at which decoding pauses, not a
// hard limit: the packet that crosses it is still stored in full.
std::size_t PlaybackEngine::capacityFramesLocked() const {
  return static_cast<std::size_t>(kReadAheadSeconds * rate_);
}

// FFmpeg polls this during blocking input and gives up when it returns nonzero. It takes mutex_,
// so input calls must be made without holding that mutex.
int PlaybackEngine::interrupted(void* engine) {
  auto* self = static_cast<PlaybackEngine*>(engine);
  std::lock_guard lock(self->mutex_);
  return self->stopping_ ? 1 : 0;
}

void PlaybackEngine::run() {
  if (open()) decodeLoop();
  std::vector<PendingSeek> abandoned;
  {
    std::lock_guard lock(mutex_);
    // Seeks still queued when the worker ends are taken out under the lock and answered with false
    // after it is released.
    abandoned.swap(seeks_);
  }
  for (PendingSeek& seek : abandoned) {
    if (seek.done) seek.done(false);
  }
}

// Runs once, on the worker. Readers see no rate, channel count or ready phase until the last
// locked block publishes them together; each earlier exit goes through fail().
bool PlaybackEngine::open() {
  std::string missing;
  if (FFmpegLibrary::load(&missing) == nullptr) {
    fail(Failure::media, missing);
    return false;
  }
  const FFmpegLibrary& av = FFmpegLibrary::api();
  ffmpeg::quietLogs();
  static std::once_flag network;
  std::call_once(network, [] { FFmpegLibrary::api().avformat_network_init(); });

  const bool remote = isRemote(location_);
  std::string url = location_;
  AVDictionary* options = nullptr;
  if (remote) {
    av.av_dict_set(&options, "protocol_whitelist", "http,https,tls,tcp", 0);
    av.av_dict_set(&options, "tls_verify", "1", 0);
    av.av_dict_set(&options, "ca_file", kCertificateBundle, 0);
    // The option is in microseconds, so 10 seconds become 10000000.
    av.av_dict_set(&options, "rw_timeout",
                   std::to_string(static_cast<long long>(kReadTimeoutSeconds * 1e6)).c_str(), 0);
  } else {
    if (startsWith(url, "file://")) url.erase(0, 7);
    url = "file:" + url;
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
  }
  AVFormatContext* raw = av.avformat_alloc_context();
  if (raw == nullptr) {
    av.av_dict_free(&options);
    fail(Failure::media, "out of memory");
    return false;
  }
  // Set before the open call, so that the destructor can interrupt a slow connection too.
  raw->interrupt_callback = {&PlaybackEngine::interrupted, this};
  // On failure avformat_open_input() frees the context itself, so raw needs no cleanup. Options it
  // did not use remain in the dictionary, which is freed either way.
  const int opened = av.avformat_open_input(&raw, url.c_str(), nullptr, &options);
  av.av_dict_free(&options);
  if (opened < 0) {
    // A remote address that answers with something that is not media gives AVERROR_INVALIDDATA and
    // counts as a media failure; other errors in opening it count as network failures.
    const bool network = remote && opened != AVERROR_INVALIDDATA;
    fail(network ? Failure::network : Failure::media,
         "cannot open media: " + ffmpeg::errorText(opened));
    return false;
  }
  input_.reset(raw);
  const int found = av.avformat_find_stream_info(input_.get(), nullptr);
  if (found < 0) {
    fail(Failure::media, "cannot read media streams: " + ffmpeg::errorText(found));
    return false;
  }
  const AVCodec* codec = nullptr;
  stream_ = av.av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream_ < 0 || codec == nullptr) {
    fail(Failure::media, "no audio to play");
    return false;
  }
  const AVStream& stream = *input_->streams[stream_];
  decoder_.reset(av.avcodec_alloc_context3(codec));
  if (decoder_ == nullptr ||
      av.avcodec_parameters_to_context(decoder_.get(), stream.codecpar) < 0 ||
      av.avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
    fail(Failure::media, "cannot decode the audio");
    return false;
  }
  const int rate = decoder_->sample_rate;
  // Mono stays mono and six channels are mixed down to two. The rate is the same on both sides of
  // the converter, so only the layout and sample format change.
  const int channels = std::min(2, decoder_->ch_layout.nb_channels);
  AVChannelLayout layout{};
  av.av_channel_layout_default(&layout, channels);
  SwrContext* resampler = nullptr;
  if (rate <= 0 || channels <= 0 ||
      av.swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_S16, rate, &decoder_->ch_layout,
                             decoder_->sample_fmt, rate, 0, nullptr) < 0 ||
      av.swr_init(resampler) < 0) {
    // Until resampler_ takes it over, the converter belongs to this function and must be freed
    // here.
    av.swr_free(&resampler);
    fail(Failure::media, "cannot convert the audio");
    return false;
  }
  resampler_.reset(resampler);
  decoded_.reset(av.av_frame_alloc());
  converted_.reset(av.av_frame_alloc());
  packet_.reset(av.av_packet_alloc());
  if (decoded_ == nullptr || converted_ == nullptr || packet_ == nullptr) {
    fail(Failure::media, "out of memory");
    return false;
  }
  // The container's length, in microseconds, is preferred: 180500000 gives 180.5 s. The stream's
  // own length, in its time base, is the fallback, and 0 stays when neither is known.
  double duration = 0;
  if (input_->duration != AV_NOPTS_VALUE && input_->duration > 0) {
    duration = static_cast<double>(input_->duration) / AV_TIME_BASE;
  } else if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
    duration = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  }
  {
    std::lock_guard lock(mutex_);
    rate_ = rate;
    channels_ = channels;
    // rate_ must already be set, because the capacity is computed from it. At 48000 Hz in stereo
    // this reserves 960000 samples.
    samples_.reserve(capacityFramesLocked() * channels);
    state_.phase = Phase::ready;
    state_.duration = duration;
  }
  changed_();
  progress_.notify_all();
  return true;
}

// Sleeps until there is a stop, a seek or room, and handles them in that order. The lock is
// released before any decoding, so read() is not held up by slow input.
void PlaybackEngine::decodeLoop() {
  for (;;) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] {
      return stopping_ || !seeks_.empty() ||
             (!endOfSource_ && bufferedFramesLocked() < capacityFramesLocked());
    });
    if (stopping_) return;
    if (!seeks_.empty()) {
      // Only the newest target matters: after seeks to 10, 20 and 30 s, the first two are answered
      // with false and 30 is applied.
      PendingSeek seek = std::move(seeks_.back());
      std::vector<PendingSeek> superseded(std::make_move_iterator(seeks_.begin()),
                                          std::make_move_iterator(seeks_.end() - 1));
      seeks_.clear();
      // Set before unlocking, since the queue is now empty and waiters would otherwise take the
      // engine for settled.
      seekRunning_ = true;
      lock.unlock();
      for (PendingSeek& old : superseded) {
        if (old.done) old.done(false);
      }
      applySeek(std::move(seek));
      continue;
    }
    lock.unlock();
    if (!readPacket()) return;
  }
}

// Returns false only when the worker should end. A read error in a local file is treated as its
// end, while a remote one fails the engine, because the rest of the sound may exist but cannot be
// reached.
bool PlaybackEngine::readPacket() {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const int status = av.av_read_frame(input_.get(), packet_.get());
  if (status == AVERROR(EAGAIN)) return true;
  if (status == AVERROR_EOF || (status < 0 && !isRemote(location_))) {
    // A null packet makes the decoder give up the frames it still holds; they must be stored
    // before the end is announced.
    decodePacket(nullptr);
    {
      std::lock_guard lock(mutex_);
      // A seek that arrived meanwhile needs the decoder to go on, so the end must not be recorded
      // over it.
      if (seeks_.empty()) endOfSource_ = true;
      starved_ = false;
      // The container's figure counts whole coded frames; the decoded end leaves out the
      // encoder's delay and padding, which is what plays.
      if (seeks_.empty() && decodeTime_ > 0) state_.duration = std::round(decodeTime_ * 1e6) / 1e6;
    }
    changed_();
    progress_.notify_all();
    return true;
  }
  if (status < 0) {
    // When the destructor caused the error by interrupting the read, it is not reported as a
    // failure.
    if (!interrupted(this)) {
      fail(Failure::network, "the source stopped: " + ffmpeg::errorText(status));
    }
    return false;
  }
  if (packet_->stream_index == stream_) decodePacket(packet_.get());
  av.av_packet_unref(packet_.get());
  return true;
}

bool PlaybackEngine::decodePacket(const AVPacket* packet) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  // Damaged packets are skipped, as players do: the next one may decode.
  if (av.avcodec_send_packet(decoder_.get(), packet) < 0) return false;
  while (av.avcodec_receive_frame(decoder_.get(), decoded_.get()) >= 0) {
    append(*decoded_);
    av.av_frame_unref(decoded_.get());
  }
  return true;
}

// Converts one decoded frame, trims what lies before a seek target and stores the rest. Time is
// read from a timestamp only for the first frame after a seek and then kept by counting frames.
void PlaybackEngine::append(const AVFrame& frame) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  if (timeUnknown_ && frame.best_effort_timestamp != AV_NOPTS_VALUE) {
    const AVStream& stream = *input_->streams[stream_];
    const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
    decodeTime_ =
        static_cast<double>(frame.best_effort_timestamp - start) * av_q2d(stream.time_base);
  }
  timeUnknown_ = false;
  AVFrame* out = converted_.get();
  // Clearing the frame also clears its layout, format and rate, so they are set again each time;
  // the converter then allocates the samples.
  av.av_frame_unref(out);
  av.av_channel_layout_default(&out->ch_layout, channels_);
  out->format = AV_SAMPLE_FMT_S16;
  out->sample_rate = rate_;
  // A frame whose layout or rate changed mid-stream cannot go through the converter made
  // for the first one; it is dropped rather than played wrongly.
  if (av.swr_convert_frame(resampler_.get(), out, &frame) < 0 || out->nb_samples <= 0) return;
  const int frames = out->nb_samples;
  int skip = 0;
  if (dropUntil_ >= 0) {
    // For a target of 5 s and a frame starting at 4.99 s at 48000 Hz, 480 frames are skipped. A
    // frame wholly before the target leaves dropUntil_ in place for the next one.
    skip = std::clamp(static_cast<int>((dropUntil_ - decodeTime_) * rate_ + 0.5), 0, frames);
    if (skip < frames) dropUntil_ = -1;
  }
  // Skipped frames count too and this comes before the early return; otherwise the next frame
  // would seem to start too early.
  decodeTime_ += static_cast<double>(frames) / rate_;
  const auto* data = reinterpret_cast<const std::int16_t*>(out->data[0]);
  {
    std::lock_guard lock(mutex_);
    // Decoded before a seek the consumer asked for meanwhile: it belongs to the old place.
    if (!seeks_.empty() || skip == frames) return;
    samples_.insert(samples_.end(), data + static_cast<std::size_t>(skip) * channels_,
                    data + static_cast<std::size_t>(frames) * channels_);
    // One short read marks the buffer empty, but a full second must gather to clear it, so the
    // state does not flicker with each small frame.
    if (bufferedFramesLocked() >= static_cast<std::size_t>(kKeepUpSeconds * rate_)) {
      starved_ = false;
    }
  }
  changed_();
  progress_.notify_all();
}

void PlaybackEngine::applySeek(PendingSeek seek) {
  const FFmpegLibrary& av = FFmpegLibrary::api();
  const AVStream& stream = *input_->streams[stream_];
  const std::int64_t start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
  const auto target = static_cast<std::int64_t>(seek.target / av_q2d(stream.time_base)) + start;
  // Landing at or before the target lets append() trim forward to the exact place. In a 1/44100
  // time base, 2.5 s is 110250 plus the stream's start.
  const bool moved = av.av_seek_frame(input_.get(), stream_, target, AVSEEK_FLAG_BACKWARD) >= 0;
  // Discards frames from the old place and lets a decoder that was drained at the end accept
  // packets again.
  av.avcodec_flush_buffers(decoder_.get());
  // Stands in as the time of the next frame if that frame carries no timestamp.
  decodeTime_ = seek.target;
  dropUntil_ = seek.target;
  timeUnknown_ = true;
  bool current = false;
  {
    std::lock_guard lock(mutex_);
    seekRunning_ = false;
    // A newer seek may have been queued during the move; this one then reports false and the newer
    // one owns the buffer.
    current = seeks_.empty();
    if (current) {
      samples_.clear();
      head_ = 0;
      endOfSource_ = false;
    }
  }
  if (seek.done) seek.done(moved && current);
  changed_();
  progress_.notify_all();
}

// Takes mutex_ itself, so callers must not hold it. The phase, kind and message change together,
// then listeners and waiters are told.
void PlaybackEngine::fail(Failure failure, std::string message) {
  {
    std::lock_guard lock(mutex_);
    state_.phase = Phase::failed;
    state_.failure = failure;
    state_.message = std::move(message);
  }
  changed_();
  progress_.notify_all();
}
