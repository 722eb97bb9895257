// The player's audio output on a phone with no speaker: it takes samples from the engine at
// the run loop clock's pace times the rate, so playback time, the end of an item and buffer
// underruns fall on the clock as a listener would hear them. Main thread only.
//
// Under the virtual clock the decoder runs in real time while the clock jumps: before calling
// a shortfall an underrun, the sink waits (in real time, at most kDecoderWaitSeconds) for the
// decoder, so a stall in a test means the source held its data back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/NSTimer.h"
#include "platform/media/PlaybackEngine.h"

class AudioSink {
 public:
  static constexpr double kTickSeconds = 0.05;
  static constexpr double kDecoderWaitSeconds = 2;

  struct Events {
    std::function<void()> consumed;  // after each timed turn took samples
    std::function<void()> ended;     // once when the engine's last sample was taken
  };

  explicit AudioSink(Events events);
  ~AudioSink();
  AudioSink(const AudioSink&) = delete;
  AudioSink& operator=(const AudioSink&) = delete;

  // Null detaches. A new engine starts at its own position, not ended.
  void attach(std::shared_ptr<PlaybackEngine> engine);
  void setRate(double rate);
  double rate() const { return rate_; }
  void setVolume(float volume) { volume_ = volume; }
  float volume() const { return volume_; }
  // Seconds of the engine's position after taking what the clock says is due.
  double currentTime();
  // `done` runs on the engine's thread (see PlaybackEngine::seek); true when it got there.
  void seek(double seconds, std::function<void(bool)> done);

  // Waits for every engine to settle (real seconds), for tests and benchmarks.
  static bool settle(double realSeconds = 5);

 private:
  void catchUp();
  std::size_t pull(std::size_t frames);
  void schedule();
  void tick();

  Events events_;
  std::shared_ptr<PlaybackEngine> engine_;
  double rate_ = 0;
  float volume_ = 1;
  double stamp_ = 0;
  double carry_ = 0;  // the fraction of a frame due but not yet taken
  bool endReached_ = false;
  bool endAnnounced_ = false;
  std::vector<std::int16_t> scratch_;
  Ref<NSTimer> timer_;
};
