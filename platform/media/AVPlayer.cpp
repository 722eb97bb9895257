/*
 * Plays one item at a time through a sink that keeps the rate, volume and position. Attaching an
 * item yields what the sink plays; the sink calls back as it consumes, which refreshes the item,
 * and at the end, which stops playback and posts a notification.
 */
#include "platform/media/AVPlayer.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(AVPlayer) {}

AVPlayer::AVPlayer()
    : sink_({.consumed =
                 [this] {
                   if (item_ != nullptr) item_->refresh();
                 },
             .ended = [this] { itemEnded(); }}) {}

AVPlayer::~AVPlayer() {
  if (item_ != nullptr) item_->detach(*this);
}

Ref<AVPlayer> AVPlayer::playerWithPlayerItem(const Ref<AVPlayerItem>& item) {
  Ref<AVPlayer> player = objc_new<AVPlayer>();
  // Done after construction because attaching needs self(), a shared reference to the finished
  // player.
  player->replaceCurrentItemWithPlayerItem(item);
  return player;
}

void AVPlayer::replaceCurrentItemWithPlayerItem(const Ref<AVPlayerItem>& item) {
  // Setting the same item again leaves its playback undisturbed.
  if (item == item_) return;
  if (item_ != nullptr) item_->detach(*this);
  item_ = item;
  sink_.attach(item_ == nullptr ? nullptr
                                : item_->attach(std::static_pointer_cast<AVPlayer>(self())));
}

AVPlayerStatus AVPlayer::status() const {
  if (item_ == nullptr) return AVPlayerStatus::unknown;
  // The cast relies on both status enums using the same numbers.
  return static_cast<AVPlayerStatus>(item_->status());
}

void AVPlayer::setRate(float rate) {
  sink_.setRate(rate);
}

void AVPlayer::setVolume(float volume) {
  sink_.setVolume(std::clamp(volume, 0.0F, 1.0F));
}

double AVPlayer::currentTime() {
  return sink_.currentTime();
}

void AVPlayer::seekToTime_completionHandler(double seconds, std::function<void(bool)> completion) {
  auto done = [completion = std::move(completion)](bool finished) {
    if (!completion) return;
    // Queued even if the seek finishes at once, so the completion runs on the main thread.
    dispatch_async(dispatch_get_main_queue(), [completion, finished] { completion(finished); });
  };
  sink_.seek(seconds, std::move(done));
}

void AVPlayer::itemEnded() {
  sink_.setRate(0);
  if (item_ == nullptr) return;
  // A local reference keeps the item alive if an observer replaces the current one during the
  // post.
  const Ref<AVPlayerItem> item = item_;
  item->refresh();
  NSNotificationCenter::defaultCenter().postNotificationName(
      AVPlayerItemDidPlayToEndTimeNotification, item);
}
