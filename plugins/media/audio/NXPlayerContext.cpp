/*
 * Runs one AVPlayer for the audio plugin and ties it to the system's playback controls. Changes of
 * the player item go straight to the plugin through observers, while remote commands first change
 * the player here and then send the page an event. The plugin is held weakly, so events are
 * dropped once it is gone. Observers belong to the current item and must be removed before that
 * item is replaced. With background control on, the now-playing information is rebuilt from the
 * player's state at the moment of each call.
 */
#include "plugins/media/audio/NXPlayerContext.h"

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/media/MPNowPlayingInfoCenter.h"
#include "platform/media/MPRemoteCommandCenter.h"
#include "platform/objc/ClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "plugins/media/audio/NXAudio.h"

OBJC_IMPLEMENT(NXPlayerContext) {}

namespace {

constexpr double kRateDelay = 0.1;  // seconds after a play
constexpr double kCacheMargin = 3;  // seconds
// Adding and removing observers both walk this list, so the two stay matched.
constexpr const char* kObservedKeys[] = {"status", "loadedTimeRanges", "playbackBufferEmpty",
                                         "playbackLikelyToKeepUp"};

}  // namespace

// AVPlayer's play starts at its default rate, so the page's own rate has to be applied again
// afterwards.
void NXPlayerContext::play() {
  if (player == nullptr) return;
  player->play();
  // The start position is used once; clearing it lets a later play continue from where the player
  // stands.
  if (startTime > 0) {
    player->seekToTime_completionHandler(static_cast<double>(startTime), nullptr);
    startTime = 0;
  }
  // The rate is set once the play has taken; a pause meanwhile is not undone by it.
  Ref<NXPlayerContext> keep = std::static_pointer_cast<NXPlayerContext>(self());
  dispatch_after(kRateDelay, dispatch_get_main_queue(), [keep] {
    // The block keeps the context alive, but teardown may have dropped the player during the
    // delay.
    if (keep->player != nullptr && keep->player->rate() > 0) {
      keep->player->setRate(static_cast<float>(keep->playbackRate));
    }
  });
}

void NXPlayerContext::setPlaybackRate(double rate) {
  if (rate == playbackRate) return;
  playbackRate = rate;
  // Setting a rate above zero would start a paused AVPlayer, so while paused the value is only
  // stored and the next play applies it.
  if (player != nullptr && player->rate() > 0) {
    player->setRate(static_cast<float>(rate));
    setPlayingCenterInfoWithRate(static_cast<float>(rate));
  }
}

bool NXPlayerContext::isCacheFinish() {
  if (player == nullptr || player->currentItem() == nullptr) return false;
  // With the item at 10 seconds, this is true from a `buffered` of 7 upwards.
  return buffered >= player->currentItem()->currentTime() - kCacheMargin;
}

// The plugin is the registered observer, yet the callbacks hold it weakly so that the item cannot
// keep it alive. Needs a current item and a live delegate; without either nothing is registered.
void NXPlayerContext::addPlayerObservers() {
  const Ref<NXAudio> plugin = delegate.lock();
  if (plugin == nullptr || player == nullptr || player->currentItem() == nullptr) return;
  const Ref<AVPlayerItem> item = player->currentItem();
  WeakRef<NXAudio> weak = plugin;
  for (const char* key : kObservedKeys) {
    item->addObserver_forKeyPath(plugin, key,
                                 [weak](const std::string& keyPath, const Ref<NSObject>& object,
                                        const nlohmann::ordered_json& change) {
                                   if (const Ref<NXAudio> audio = weak.lock()) {
                                     audio->observeValueForKeyPath_ofObject_change_context(
                                         keyPath, object, change);
                                   }
                                 });
  }
  NSNotificationCenter::defaultCenter().addObserver(
      plugin, AVPlayerItemDidPlayToEndTimeNotification, item,
      [weak](const Ref<NSNotification>& notification) {
        if (const Ref<NXAudio> audio = weak.lock()) audio->playbackFinished(notification);
      });
}

void NXPlayerContext::removePlayerObservers() {
  removePlayerObservers(nullptr);
}

// A given observer takes the place of the delegate, which can no longer be locked once the plugin
// is gone. With neither, the method returns before it pauses or detaches anything.
void NXPlayerContext::removePlayerObservers(const Ref<NSObject>& observer) {
  if (player == nullptr || player->currentItem() == nullptr) return;
  Ref<NSObject> who = observer;
  if (who == nullptr) who = delegate.lock();
  if (who == nullptr) return;
  const Ref<AVPlayerItem> item = player->currentItem();
  player->pause();
  for (const char* key : kObservedKeys) item->removeObserver_forKeyPath(who, key);
  NSNotificationCenter::defaultCenter().removeObserver(
      who, AVPlayerItemDidPlayToEndTimeNotification, item);
  // Comes last because the observers are found through the current item. A second call then finds
  // no item and does nothing.
  player->replaceCurrentItemWithPlayerItem(nullptr);
}

// The observers must go while the player and the delegate are still set, since
// removePlayerObservers needs both. Dropping the player also stops the delayed rate change in
// play(), and resetting the delegate stops a late now-playing answer.
void NXPlayerContext::teardown() {
  if (player != nullptr) {
    player->pause();
    removePlayerObservers();
    player = nullptr;
  }
  delegate.reset();
  listeners_.clear();
  jsCallbackId.clear();
  playPath.clear();
  clearPlayingCenterInfo();
  // Repeated here because clearPlayingCenterInfo returns early when the commands are not marked as
  // installed.
  removeRemoteTargets();
}

void NXPlayerContext::send(const char* event) {
  if (const Ref<NXAudio> plugin = delegate.lock()) {
    plugin->sendEventListener_message_playerContext(
        event, std::nullopt, std::static_pointer_cast<NXPlayerContext>(self()));
  }
}

void NXPlayerContext::setPlayingCenterInfoWithRate(float rate) {
  setPlayingCenterInfoWithRate_delay(static_cast<long>(rate), true);
}

void NXPlayerContext::setPlayingCenterInfoWithRate_delay(long, bool delay) {
  setPlayingCenterInfoDelay_newInfo(delay, false);
}

// The published rate, duration and position are read from the player now, so callers must play,
// pause or change the rate before calling this. They are captured by value because the item's
// information may arrive later.
void NXPlayerContext::setPlayingCenterInfoDelay_newInfo(bool, bool newInfo) {
  if (!backgroundControl) return;
  UIApplication::sharedApplication()->beginReceivingRemoteControlEvents();
  const Ref<AVPlayerItem> item = player == nullptr ? nullptr : player->currentItem();
  const double rate = player == nullptr ? 0 : player->rate();
  const double duration = item == nullptr ? 0 : item->duration();
  const double elapsed = item == nullptr ? 0 : item->currentTime();
  // A cover that arrives after the player was closed or its background control turned off
  // publishes nothing: the information was cleared meanwhile.
  WeakRef<NXPlayerContext> weak = std::static_pointer_cast<NXPlayerContext>(self());
  auto finish = [weak, rate, duration, elapsed](Json info) {
    const Ref<NXPlayerContext> context = weak.lock();
    if (context == nullptr || !context->backgroundControl || context->delegate.expired()) return;
    info[MPMediaItemPropertyPlaybackDuration] = duration;
    info[MPNowPlayingInfoPropertyElapsedPlaybackTime] = elapsed;
    // Only the whole part is published: 1.5 becomes 1 and 0.5 becomes 0.
    info[MPNowPlayingInfoPropertyPlaybackRate] = static_cast<long>(std::trunc(rate));
    MPNowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(std::move(info));
  };
  // New information comes from `itemInfo`; otherwise the dictionary already published is reused,
  // so its other entries survive and only the three playback values change.
  if (newInfo && itemInfo != nullptr) return itemInfo->getNowPlayingInfo(finish);
  Json current = MPNowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
  finish(current.is_object() ? std::move(current) : Json::object());
}

void NXPlayerContext::configRemoteCommandCenterWithPlayerContext() {
  if (hasRemoteCommandCenter) return;
  // Set before the block is queued, so a second call in the meantime does not install the commands
  // twice.
  hasRemoteCommandCenter = true;
  WeakRef<NXPlayerContext> weak = std::static_pointer_cast<NXPlayerContext>(self());
  dispatch_async(dispatch_get_main_queue(), [weak] {
    const Ref<NXPlayerContext> context = weak.lock();
    if (context == nullptr) return;
    const Ref<MPRemoteCommandCenter> center = MPRemoteCommandCenter::sharedCommandCenter();
    using Handler = MPRemoteCommandHandlerStatus (NXPlayerContext::*)(const Ref<MPRemoteCommand>&);
    // Keep these five in step with removeRemoteTargets, or a command stays registered after the
    // context has let go.
    const std::pair<Ref<MPRemoteCommand>, Handler> commands[] = {
        {center->playCommand(), &NXPlayerContext::remoteCommandPlay},
        {center->pauseCommand(), &NXPlayerContext::remoteCommandPause},
        {center->nextTrackCommand(), &NXPlayerContext::remoteCommandNextTrack},
        {center->previousTrackCommand(), &NXPlayerContext::remoteCommandPreviousTrack},
        {center->togglePlayPauseCommand(), &NXPlayerContext::remoteCommandTogglePlayPause},
    };
    for (const auto& [command, handler] : commands) {
      command->setEnabled(true);
      command->addTarget_action(context, [weak, handler](const Ref<MPRemoteCommand>& event) {
        // The command centre is shared and outlives the players, so its handlers must not own the
        // context.
        const Ref<NXPlayerContext> target = weak.lock();
        if (target == nullptr) return MPRemoteCommandHandlerStatus::noSuchContent;
        return ((*target).*handler)(event);
      });
    }
    // The first publication asks for new information, as the dictionary in the centre may be empty
    // or belong to another player.
    context->setPlayingCenterInfoDelay_newInfo(false, true);
  });
}

void NXPlayerContext::clearPlayingCenterInfo() {
  // The now-playing information is shared by the whole app, so a context that has not installed
  // its commands leaves it alone.
  if (!hasRemoteCommandCenter) return;
  hasRemoteCommandCenter = false;
  UIApplication::sharedApplication()->endReceivingRemoteControlEvents();
  MPNowPlayingInfoCenter::defaultCenter()->setNowPlayingInfo(nullptr);
  // A context that installs its commands again must not be called twice per command.
  removeRemoteTargets();
}

// Removal goes by target, so the handlers of other contexts stay in place.
void NXPlayerContext::removeRemoteTargets() {
  const Ref<MPRemoteCommandCenter> center = MPRemoteCommandCenter::sharedCommandCenter();
  const Ref<NSObject> me = self();
  for (const Ref<MPRemoteCommand>& command :
       {center->playCommand(), center->pauseCommand(), center->nextTrackCommand(),
        center->previousTrackCommand(), center->togglePlayPauseCommand()}) {
    command->removeTarget(me);
  }
}

// play() runs first so that the published rate is the playing one. Without a player the page still
// gets the event.
MPRemoteCommandHandlerStatus NXPlayerContext::remoteCommandPlay(const Ref<MPRemoteCommand>&) {
  isNeedPlay = true;
  play();
  setPlayingCenterInfoWithRate(player == nullptr ? 0 : player->rate());
  send("play");
  return MPRemoteCommandHandlerStatus::success;
}

MPRemoteCommandHandlerStatus NXPlayerContext::remoteCommandPause(const Ref<MPRemoteCommand>&) {
  isNeedPlay = false;
  playing = false;
  // Pausing before publishing makes the information carry rate 0 and the position where playback
  // stopped.
  if (player != nullptr) player->pause();
  setPlayingCenterInfoWithRate(0);
  send("pause");
  return MPRemoteCommandHandlerStatus::success;
}

// Changes nothing in the player; choosing another track is left to whoever listens for the event.
MPRemoteCommandHandlerStatus NXPlayerContext::remoteCommandNextTrack(const Ref<MPRemoteCommand>&) {
  send("next");
  return MPRemoteCommandHandlerStatus::success;
}

MPRemoteCommandHandlerStatus NXPlayerContext::remoteCommandPreviousTrack(
    const Ref<MPRemoteCommand>&) {
  send("prev");
  return MPRemoteCommandHandlerStatus::success;
}

MPRemoteCommandHandlerStatus NXPlayerContext::remoteCommandTogglePlayPause(
    const Ref<MPRemoteCommand>& event) {
  // Decides by the wanted state and not by the player's rate, so a toggle while playback is wanted
  // but stalled pauses it.
  return isNeedPlay ? remoteCommandPause(event) : remoteCommandPlay(event);
}
