// The movie player engine: plays the picture of one source through its view, on the run loop
// clock. `prepareToPlay` opens the source on the decoder's thread and returns at once; what
// happens is told by four notifications, posted on the main thread with the player as object.
// The master clock is the audio position; the stand-in's audio output takes its samples at
// the run loop clock's pace, so the clock times the rate is that position. Main thread only.
//
// The player's own options: "vol" is the gain in 256ths (256 plays at the set volume),
// "enable-accurate-seek" decodes up to the target of a seek, "framedrop" drops pictures that
// are already late when a later one is due; other player keys are ignored.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSTimer.h"
#include "platform/media/MoviePlayerOptions.h"
#include "platform/media/MoviePlayerView.h"
#include "platform/media/VideoDecoder.h"
#include "platform/objc/NSObject.h"

inline constexpr const char* MoviePlayerLoadStateDidChangeNotification =
    "MoviePlayerLoadStateDidChangeNotification";
// userInfo {"reason": MovieFinishReason as a number}
inline constexpr const char* MoviePlayerPlaybackDidFinishNotification =
    "MoviePlayerPlaybackDidFinishNotification";
inline constexpr const char* MoviePlayerIsPreparedToPlayDidChangeNotification =
    "MoviePlayerIsPreparedToPlayDidChangeNotification";
inline constexpr const char* MoviePlayerPlaybackStateDidChangeNotification =
    "MoviePlayerPlaybackStateDidChangeNotification";

enum class MoviePlaybackState {
  stopped,
  playing,
  paused,
  interrupted,
  seekingForward,
  seekingBackward
};
enum class MovieFinishReason { ended = 0, error = 1, userExited = 2 };
using MovieLoadState = unsigned;
inline constexpr MovieLoadState MovieLoadStateUnknown = 0;
inline constexpr MovieLoadState MovieLoadStatePlayable = 1 << 0;
inline constexpr MovieLoadState MovieLoadStatePlaythroughOK = 1 << 1;
inline constexpr MovieLoadState MovieLoadStateStalled = 1 << 2;

class MoviePlayerController : public NSObject {
  OBJC_CLASS(MoviePlayerController, NSObject);

  static constexpr double kTickSeconds = 1.0 / 60;
  // Under the virtual clock the decoder runs in real time while the clock jumps: a tick waits
  // this long (real time) for the picture it needs before calling it a stall.
  static constexpr double kDecoderWaitSeconds = 2;

  MoviePlayerController() = default;
  ~MoviePlayerController() override;

  static Ref<MoviePlayerController> playerWithContentURL(const std::string& url,
                                                         MoviePlayerOptions options);

  void prepareToPlay();
  void play();
  void pause();
  void shutdown();

  Ref<MoviePlayerView> view() const { return view_; }
  bool isPreparedToPlay() const { return prepared_; }
  MoviePlaybackState playbackState() const { return state_; }
  MovieLoadState loadState() const { return loadState_; }
  bool isPlaying() const { return state_ == MoviePlaybackState::playing; }
  double duration() const { return duration_; }
  double playableDuration() const;
  double currentPlaybackTime();
  void setCurrentPlaybackTime(double seconds);
  float playbackVolume() const { return volume_; }
  void setPlaybackVolume(float volume);
  // What reaches the output: the volume times the "vol" gain.
  float outputGain() const;
  float playbackRate() const { return rate_; }
  void setPlaybackRate(float rate);
  MovieScalingMode scalingMode() const { return view_->scalingMode(); }
  void setScalingMode(MovieScalingMode mode) { view_->setScalingMode(mode); }
  const std::string& contentURL() const { return url_; }
  const MoviePlayerOptions& options() const { return options_; }

  // Seconds into the source of the picture on screen.
  double pictureTime() const { return pictureTime_; }
  long long framesShown() const { return shown_; }
  long long framesDropped() const { return dropped_; }

  // Waits for every live decoder to settle (real seconds), for tests and benchmarks.
  static bool settleAll(double realSeconds = 5);

 private:
  void refresh();
  void becomeReady();
  void finish(MovieFinishReason reason);
  void setState(MoviePlaybackState state);
  void setLoadState(MovieLoadState state);
  void schedule();
  void tick();
  void present(double clock);
  double clockNow() const;
  void rebase();

  std::string url_;
  MoviePlayerOptions options_;
  Ref<MoviePlayerView> view_;
  std::shared_ptr<VideoDecoder> decoder_;
  Ref<NSTimer> timer_;
  bool prepared_ = false;
  bool finished_ = false;
  bool wantsPlay_ = false;
  bool seekInFlight_ = false;
  MoviePlaybackState state_ = MoviePlaybackState::stopped;
  MovieLoadState loadState_ = MovieLoadStateUnknown;
  double duration_ = 0;
  float volume_ = 1;
  float rate_ = 1;
  double position_ = 0;  // the clock at `stamp_`
  double stamp_ = 0;
  double shownUntil_ = 0;
  double pictureTime_ = 0;
  long long shown_ = 0;
  long long dropped_ = 0;
};
