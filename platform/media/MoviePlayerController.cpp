/*
 * Moves decoded pictures from one source to a view at the pace of a clock. The decoder's change
 * callback queues refresh on the main queue, which handles readiness, failure and the landing of a
 * seek; during playback a repeating timer calls tick. Both lead to present, which shows, drops or
 * waits for pictures. The clock is position_ plus the time since stamp_ times rate_, so rebase has
 * to run before the rate changes or the clock starts or stops. wantsPlay_ remembers a play request
 * that has to wait for preparation or a seek.
 */
#include "platform/media/MoviePlayerController.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoopClock.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MoviePlayerController) {}

namespace {

constexpr MovieLoadState kLoaded = MovieLoadStatePlayable | MovieLoadStatePlaythroughOK;

std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}
// Weak entries, so the list does not keep a decoder alive; settleAll sweeps out the expired ones.
std::vector<std::weak_ptr<VideoDecoder>>& registry() {
  static std::vector<std::weak_ptr<VideoDecoder>> decoders;
  return decoders;
}

}  // namespace

MoviePlayerController::~MoviePlayerController() {
  // The timer's callback holds a bare `this`, so it must not outlive the player.
  if (timer_ != nullptr) timer_->invalidate();
}

Ref<MoviePlayerController> MoviePlayerController::playerWithContentURL(const std::string& url,
                                                                       MoviePlayerOptions options) {
  Ref<MoviePlayerController> player = objc_new<MoviePlayerController>();
  player->url_ = url;
  player->options_ = std::move(options);
  player->view_ = objc_new<MoviePlayerView>();
  // Reads the stored options, because the parameter has just been moved from.
  player->view_->setScalerOptions(player->options_.entries(MoviePlayerOptions::Category::sws));
  return player;
}

bool MoviePlayerController::settleAll(double realSeconds) {
  std::vector<std::shared_ptr<VideoDecoder>> live;
  {
    std::lock_guard lock(registryMutex());
    std::erase_if(registry(), [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : registry()) {
      if (auto decoder = weak.lock()) live.push_back(std::move(decoder));
    }
  }
  bool settled = true;
  // settle stands before the &&, so the remaining decoders are still waited for after one has
  // failed to settle. The waits run outside the registry lock, which leaves prepareToPlay free to
  // register.
  for (const auto& decoder : live) settled = decoder->settle(realSeconds) && settled;
  return settled;
}

void MoviePlayerController::prepareToPlay() {
  if (decoder_ != nullptr || finished_) return;
  // The decoder's thread never holds the player, so the player and its decoder only die on
  // the main thread; one queued refresh at a time is enough to catch up with every change.
  auto queued = std::make_shared<std::atomic<bool>>(false);
  WeakRef<MoviePlayerController> weak = std::static_pointer_cast<MoviePlayerController>(self());
  decoder_ = std::make_shared<VideoDecoder>(url_, options_, [weak, queued] {
    if (queued->exchange(true)) return;
    dispatch_async(dispatch_get_main_queue(), [weak, queued] {
      // Cleared before refresh runs, so a change that arrives during it queues another refresh
      // instead of being lost.
      queued->store(false);
      if (const Ref<MoviePlayerController> player = weak.lock()) player->refresh();
    });
  });
  std::lock_guard lock(registryMutex());
  registry().push_back(decoder_);
}

void MoviePlayerController::play() {
  wantsPlay_ = true;
  if (!prepared_ || decoder_ == nullptr) return;
  // Playing again after the end seeks to the start. The state turns to playing at once, but tick
  // presents nothing until refresh has landed the seek.
  if (finished_) {
    finished_ = false;
    setCurrentPlaybackTime(0);
  }
  if (state_ == MoviePlaybackState::playing) return;
  // Restamps while the clock still stands. Otherwise a 30 second pause would be added to the
  // position on resuming.
  rebase();
  setState(MoviePlaybackState::playing);
  schedule();
}

void MoviePlayerController::pause() {
  wantsPlay_ = false;
  if (state_ != MoviePlaybackState::playing) return;
  // Must come before the state changes, while clockNow still counts the time played since the last
  // stamp.
  rebase();
  if (timer_ != nullptr) timer_->invalidate();
  timer_ = nullptr;
  setState(MoviePlaybackState::paused);
}

void MoviePlayerController::shutdown() {
  if (timer_ != nullptr) timer_->invalidate();
  timer_ = nullptr;
  // A refresh that is already queued finds no decoder and returns. The state below is set
  // directly, so shutdown posts no notification.
  decoder_.reset();
  wantsPlay_ = false;
  prepared_ = false;
  state_ = MoviePlaybackState::stopped;
}

double MoviePlayerController::playableDuration() const {
  return decoder_ == nullptr ? 0 : std::min(duration_, decoder_->decodedUntil());
}

double MoviePlayerController::currentPlaybackTime() {
  return clockNow();
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
  if (decoder_ == nullptr || !prepared_ || !std::isfinite(seconds)) return;
  // While the duration is still 0, any target becomes 0.
  const double target = std::clamp(seconds, 0.0, std::max(0.0, duration_));
  const double from = clockNow();
  decoder_->seek(target, options_.playerInt("enable-accurate-seek", 0) != 0);
  position_ = target;
  stamp_ = RunLoopClock::now();
  shownUntil_ = target;
  finished_ = false;
  seekInFlight_ = true;
  // Leaving the playing state holds the clock at the target until refresh sees the seek land.
  // wantsPlay_ is left alone, so playback resumes by itself if it was wanted.
  setState(target >= from ? MoviePlaybackState::seekingForward
                          : MoviePlaybackState::seekingBackward);
}

void MoviePlayerController::setPlaybackVolume(float volume) {
  if (std::isfinite(volume)) volume_ = std::clamp(volume, 0.0F, 1.0F);
}

float MoviePlayerController::outputGain() const {
  // A "vol" of 128 at volume 0.5 gives a gain of 0.25.
  return volume_ * static_cast<float>(options_.playerInt("vol", 256)) / 256.0F;
}

void MoviePlayerController::setPlaybackRate(float rate) {
  if (!std::isfinite(rate)) return;
  // Settles the time already played at the old rate; without this, 10 seconds at rate 1 would turn
  // into 20 on switching to rate 2.
  rebase();
  rate_ = std::max(0.0F, rate);
}

double MoviePlayerController::clockNow() const {
  if (state_ != MoviePlaybackState::playing || (loadState_ & MovieLoadStateStalled) != 0) {
    return position_;
  }
  return position_ + (RunLoopClock::now() - stamp_) * rate_;
}

void MoviePlayerController::rebase() {
  position_ = clockNow();
  stamp_ = RunLoopClock::now();
}

void MoviePlayerController::refresh() {
  if (decoder_ == nullptr || finished_) return;
  const VideoDecoder::Phase phase = decoder_->phase();
  if (phase == VideoDecoder::Phase::failed) {
    finish(MovieFinishReason::error);
    return;
  }
  if (phase != VideoDecoder::Phase::ready) return;
  duration_ = std::max(duration_, decoder_->duration());
  if (!prepared_) becomeReady();
  // A seek has landed once the decoder has left it and either has a picture or has reached the end
  // of the source.
  if (seekInFlight_ && !decoder_->seeking() &&
      (decoder_->front() != nullptr || decoder_->endOfSource())) {
    seekInFlight_ = false;
    // A seek to the key frame before the target plays on from that frame.
    const VideoDecoder::Picture* first = decoder_->front();
    if (first != nullptr && options_.playerInt("enable-accurate-seek", 0) == 0) {
      // With a target of 12.0 and a key frame at 10.0, the clock restarts at 10.0, so the pictures
      // in between are not treated as late.
      position_ = first->time;
    }
    stamp_ = RunLoopClock::now();
    present(position_);
    // Cleared first so that setLoadState sees a change and posts, even if the player was already
    // loaded.
    loadState_ = MovieLoadStateUnknown;
    setLoadState(kLoaded);
    setState(wantsPlay_ ? MoviePlaybackState::playing : MoviePlaybackState::paused);
    schedule();
  }
  // Outside playback no timer runs, so a picture due at the held position, such as the first one,
  // is shown from here.
  if (state_ != MoviePlaybackState::playing && !seekInFlight_) present(position_);
}

void MoviePlayerController::becomeReady() {
  // Set before the notification, so an observer that calls play from it is not turned away.
  prepared_ = true;
  NSNotificationCenter::defaultCenter().postNotificationName(
      MoviePlayerIsPreparedToPlayDidChangeNotification, self());
  setLoadState(kLoaded);
  if (wantsPlay_) play();
}

void MoviePlayerController::finish(MovieFinishReason reason) {
  finished_ = true;
  wantsPlay_ = false;
  // Freezes the clock at its final value before the state leaves playing.
  rebase();
  if (timer_ != nullptr) timer_->invalidate();
  timer_ = nullptr;
  setState(MoviePlaybackState::stopped);
  NSNotificationCenter::defaultCenter().postNotificationName(
      MoviePlayerPlaybackDidFinishNotification, self(), {{"reason", static_cast<int>(reason)}});
}

void MoviePlayerController::setState(MoviePlaybackState state) {
  // A repeated state is not posted, except for playing, which is posted each time it is set.
  if (state_ == state && state != MoviePlaybackState::playing) return;
  state_ = state;
  NSNotificationCenter::defaultCenter().postNotificationName(
      MoviePlayerPlaybackStateDidChangeNotification, self());
}

void MoviePlayerController::setLoadState(MovieLoadState state) {
  if (loadState_ == state) return;
  loadState_ = state;
  NSNotificationCenter::defaultCenter().postNotificationName(
      MoviePlayerLoadStateDidChangeNotification, self());
}

void MoviePlayerController::schedule() {
  // The timer keeps running through a seek, so the call after landing usually finds it in place.
  if (timer_ != nullptr || state_ != MoviePlaybackState::playing) return;
  timer_ = NSTimer::scheduledTimerWithTimeInterval(kTickSeconds, true,
                                                   [this](const Ref<NSTimer>&) { tick(); });
}

void MoviePlayerController::tick() {
  if (decoder_ == nullptr || state_ != MoviePlaybackState::playing || seekInFlight_) return;
  // An observer of a notification posted by present may release the last outside reference, so one
  // is held until the call ends.
  const Ref<NSObject> keep = self();
  present(clockNow());
}

void MoviePlayerController::present(double clock) {
  const bool dropLate = options_.playerInt("framedrop", 0) > 0;
  for (;;) {
    const VideoDecoder::Picture* picture = decoder_->front();
    if (picture == nullptr && RunLoopClock::isVirtual() && !decoder_->drained() &&
        state_ == MoviePlaybackState::playing) {
      decoder_->waitForPictures(1, kDecoderWaitSeconds);
      picture = decoder_->front();
    }
    if (picture == nullptr) {
      if (decoder_->drained()) {
        // The end waits for both the last picture's end and the duration, so the last picture
        // keeps its full time on screen.
        if (state_ == MoviePlaybackState::playing && clock >= std::max(shownUntil_, duration_)) {
          finish(MovieFinishReason::ended);
        }
      } else if (state_ == MoviePlaybackState::playing && !decoder_->seeking()) {
        // The picture is late: the clock holds where the shown picture ends.
        position_ = std::min(clock, shownUntil_);
        // With a picture ending at 4.0 and the clock at 4.2, the position goes back to 4.0 and
        // stays there while stalled.
        stamp_ = RunLoopClock::now();
        setLoadState(MovieLoadStateStalled);
      }
      return;
    }
    if (loadState_ == MovieLoadStateStalled) {
      // Restamps while the stall still holds the clock; in the other order the time spent waiting
      // would count as played.
      rebase();
      setLoadState(kLoaded);
    }
    if (picture->time > clock + 1e-6) return;
    const double end = picture->time + picture->duration;
    if (dropLate && end <= clock && RunLoopClock::isVirtual()) {
      decoder_->waitForPictures(2, kDecoderWaitSeconds);
    }
    // The sole queued picture is shown even when late. At clock 1.00, pictures covering 0.90 to
    // 0.94 and 0.94 to 0.98 are both late: the first is dropped and the second shown.
    if (dropLate && end <= clock && decoder_->queued() > 1) {
      decoder_->pop();
      ++dropped_;
      continue;
    }
    // The frame goes to the view before pop, because `picture` points into the decoder's queue.
    view_->setPicture(picture->frame);
    shownUntil_ = end;
    pictureTime_ = picture->time;
    ++shown_;
    decoder_->pop();
    if (!dropLate) return;
  }
}
