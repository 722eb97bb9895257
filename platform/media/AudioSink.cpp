/*
 * Turns elapsed clock time into a number of frames and takes that many from the engine. `catchUp`
 * does this accounting, and attaching, seeking, changing the rate or asking the time runs it
 * first, so time already passed is charged to the old engine, position and rate. A one-shot timer
 * from `schedule` calls `tick`, which catches up, reports through the events and arms the next
 * turn.
 */
#include "platform/media/AudioSink.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoopClock.h"

namespace {

constexpr std::size_t kScratchFrames = 4096;
constexpr double kShortestTick = 0.001;

}  // namespace

AudioSink::AudioSink(Events events)
    : events_(std::move(events)), stamp_(RunLoopClock::now()), scratch_(kScratchFrames * 2) {}

AudioSink::~AudioSink() {
  // The timer's block holds a bare `this`, so it must not fire after destruction.
  if (timer_ != nullptr) timer_->invalidate();
}

void AudioSink::attach(std::shared_ptr<PlaybackEngine> engine) {
  catchUp();
  engine_ = std::move(engine);
  carry_ = 0;
  endReached_ = false;
  endAnnounced_ = false;
  schedule();
}

void AudioSink::setRate(double rate) {
  catchUp();
  rate_ = std::max(0.0, rate);
  schedule();
}

double AudioSink::currentTime() {
  catchUp();
  return engine_ == nullptr ? 0 : engine_->position();
}

void AudioSink::seek(double seconds, std::function<void(bool)> done) {
  catchUp();
  if (engine_ == nullptr) {
    done(false);
    return;
  }
  engine_->seek(seconds, std::move(done));
  carry_ = 0;
  endReached_ = false;
  endAnnounced_ = false;
  schedule();
}

bool AudioSink::settle(double realSeconds) {
  return PlaybackEngine::settleAll(realSeconds);
}

void AudioSink::catchUp() {
  const double now = RunLoopClock::now();
  const double elapsed = now - stamp_;
  // Moves on even while paused or without an engine, so that time is not charged on resuming.
  stamp_ = now;
  if (rate_ <= 0 || engine_ == nullptr || endReached_ || elapsed <= 0) return;
  const int sampleRate = engine_->sampleRate();
  if (sampleRate <= 0) return;
  // Half a second at 11025 Hz is 5512.5 frames: 5512 are taken and 0.5 is carried, so the next
  // half second takes 5513.
  const double due = elapsed * rate_ * sampleRate + carry_;
  const auto frames = static_cast<std::size_t>(due);
  carry_ = due - static_cast<double>(frames);
  std::size_t taken = pull(frames);
  if (taken < frames && !engine_->drained() && RunLoopClock::isVirtual() &&
      engine_->waitForFrames(frames - taken, kDecoderWaitSeconds)) {
    taken += pull(frames - taken);
  }
  // The end shows only as a shortfall: if the last sample exactly meets what is due, a later call
  // finds it.
  if (taken == frames) return;
  if (engine_->drained()) {
    endReached_ = true;
  } else {
    carry_ = 0;  // an underrun: the time that passed without samples is not made up
  }
}

std::size_t AudioSink::pull(std::size_t frames) {
  const int channels = std::max(1, engine_->channels());
  const std::size_t chunk = scratch_.size() / static_cast<std::size_t>(channels);
  std::size_t taken = 0;
  while (taken < frames) {
    const std::size_t got = engine_->read(scratch_.data(), std::min(chunk, frames - taken));
    if (got == 0) break;
    // No device plays them, but the level is applied as the output would.
    if (volume_ != 1.0F) {
      for (std::size_t i = 0; i < got * static_cast<std::size_t>(channels); ++i) {
        scratch_[i] = static_cast<std::int16_t>(std::lrint(scratch_[i] * volume_));
      }
    }
    taken += got;
  }
  return taken;
}

void AudioSink::schedule() {
  if (timer_ != nullptr) {
    timer_->invalidate();
    timer_ = nullptr;
  }
  if (engine_ == nullptr || endAnnounced_ || (rate_ <= 0 && !endReached_)) return;
  double interval = kTickSeconds;
  if (endReached_) {
    interval = 0;
  } else {
    const PlaybackEngine::State state = engine_->state();
    // A full buffer shorter than a tick would run dry in between: 0.06 loaded seconds at rate 2
    // last 0.03, so the timer fires after 0.03.
    const double left = (state.loadedEnd - state.loadedStart) / rate_;
    if (state.bufferFull && left < kTickSeconds) interval = std::max(left, kShortestTick);
  }
  timer_ = NSTimer::scheduledTimerWithTimeInterval(interval, false,
                                                   [this](const Ref<NSTimer>&) { tick(); });
}

void AudioSink::tick() {
  timer_ = nullptr;
  catchUp();
  if (events_.consumed) events_.consumed();
  // Checked after `consumed`, whose handler may have attached or sought and so cleared the end.
  if (endReached_ && !endAnnounced_) {
    endAnnounced_ = true;
    if (events_.ended) events_.ended();
  }
  // A callback that changed the rate, engine or position may have armed a timer already; that one
  // stands.
  if (timer_ == nullptr) schedule();
}
