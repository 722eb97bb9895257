// Plays one item at a time through the audio sink (no device: samples are taken at the run
// loop clock's pace). Main thread only. At the end of its item the player pauses (rate 0) and
// posts AVPlayerItemDidPlayToEndTimeNotification with the item on the main thread.
// Seek completions also arrive on the main thread.
#pragma once

#include <functional>

#include "platform/media/AVPlayerItem.h"
#include "platform/media/AudioSink.h"

enum class AVPlayerStatus { unknown = 0, readyToPlay = 1, failed = 2 };

class AVPlayer : public NSObject {
  OBJC_CLASS(AVPlayer, NSObject);

  AVPlayer();
  ~AVPlayer() override;

  static Ref<AVPlayer> playerWithPlayerItem(const Ref<AVPlayerItem>& item);

  // Null empties the player.
  void replaceCurrentItemWithPlayerItem(const Ref<AVPlayerItem>& item);
  Ref<AVPlayerItem> currentItem() const { return item_; }
  // The current item's status; unknown without one.
  AVPlayerStatus status() const;

  void play() { setRate(1); }
  void pause() { setRate(0); }
  float rate() const { return static_cast<float>(sink_.rate()); }
  void setRate(float rate);
  float volume() const { return sink_.volume(); }
  // Clamped to 0...1.
  void setVolume(float volume);
  bool automaticallyWaitsToMinimizeStalling() const { return waitsToMinimizeStalling_; }
  void setAutomaticallyWaitsToMinimizeStalling(bool waits) { waitsToMinimizeStalling_ = waits; }

  // Seconds into the current item.
  double currentTime();
  // `completion` (may be empty) gets whether the seek got there before another replaced it.
  void seekToTime_completionHandler(double seconds, std::function<void(bool)> completion);

 private:
  void itemEnded();

  AudioSink sink_;
  Ref<AVPlayerItem> item_;
  bool waitsToMinimizeStalling_ = true;
};
