/*
 * Makes items from paths, URLs and assets, starts the engine when a player first attaches, and
 * turns engine changes into key-value announcements. A notice from the engine hops to the main
 * queue and calls `refresh`, which repeats `publish` until no nested request is left. `publish`
 * compares one engine snapshot with the values last announced, so a refresh with nothing new
 * announces nothing.
 */
#include "platform/media/AVPlayerItem.h"

#include "platform/foundation/Dispatch.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/MediaAsset.h"
#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(AVPlayerItem) {}

namespace {

// Codes as the device reports them: the network connection was lost, the media cannot be
// decoded.
constexpr long kNetworkConnectionLost = -1005;
constexpr long kMediaCannotBeDecoded = -11821;

}  // namespace

Ref<AVPlayerItem> AVPlayerItem::playerItemWithURL(const std::string& url) {
  std::string location = url;
  if (location.rfind("file://", 0) == 0) location.erase(0, 7);
  if (location.empty() || (location.front() != '/' && !PlaybackEngine::isRemote(location))) {
    return nullptr;
  }
  return objc_new<AVPlayerItem>(std::move(location));
}

Ref<AVPlayerItem> AVPlayerItem::playerItemWithAsset(const Ref<MediaAsset>& asset) {
  if (asset == nullptr || asset->path().empty()) return nullptr;
  return playerItemWithURL(asset->path());
}

// Asks the player only while this is its current item; a replaced item, or one whose player is
// gone, reports its own engine's position.
double AVPlayerItem::currentTime() {
  const Ref<AVPlayer> player = player_.lock();
  if (player != nullptr && player->currentItem().get() == this) return player->currentTime();
  return engine_ == nullptr ? 0 : engine_->position();
}

void AVPlayerItem::addObserver_forKeyPath(const Ref<NSObject>& observer, const std::string& keyPath,
                                          KeyValueObservers::Handler handler) {
  observers_.add(observer, keyPath, std::move(handler));
}

void AVPlayerItem::removeObserver_forKeyPath(const Ref<NSObject>& observer,
                                             const std::string& keyPath) {
  observers_.remove(observer, keyPath);
}

std::shared_ptr<PlaybackEngine> AVPlayerItem::attach(const Ref<AVPlayer>& player) {
  player_ = player;
  // A later attach keeps the engine, so loaded audio and position survive a change of player.
  if (engine_ != nullptr) return engine_;
  // The engine's thread never holds the item: the last reference to an item may then only
  // drop on the main thread, where destroying the engine can wait for its thread.
  auto queued = std::make_shared<std::atomic<bool>>(false);
  WeakRef<AVPlayerItem> weak = std::static_pointer_cast<AVPlayerItem>(self());
  engine_ = std::make_shared<PlaybackEngine>(location_, [weak, queued] {
    // However many notices arrive before the main queue runs, one block is pending. It clears the
    // flag before `refresh` reads the state, so a change during the refresh can queue another
    // block instead of being lost.
    if (queued->exchange(true)) return;
    dispatch_async(dispatch_get_main_queue(), [weak, queued] {
      queued->store(false);
      if (const Ref<AVPlayerItem> item = weak.lock()) item->refresh();
    });
  });
  return engine_;
}

void AVPlayerItem::detach(const AVPlayer& player) {
  // An item already attached to another player keeps that link when its former player detaches.
  if (player_.lock().get() == &player) player_.reset();
}

void AVPlayerItem::refresh() {
  // A handler may act on the player, which refreshes again: that pass runs after this one.
  if (publishing_) {
    again_ = true;
    return;
  }
  publishing_ = true;
  // A handler may drop the last outside reference, and the loop still uses members after the
  // handler returns.
  const Ref<NSObject> keepAlive = self();
  do {
    again_ = false;
    publish();
  } while (again_);
  publishing_ = false;
}

void AVPlayerItem::publish() {
  if (engine_ == nullptr) return;
  const PlaybackEngine::State state = engine_->state();
  const Ref<NSObject> me = self();
  AVPlayerItemStatus status = AVPlayerItemStatus::unknown;
  if (state.phase == PlaybackEngine::Phase::ready) status = AVPlayerItemStatus::readyToPlay;
  if (state.phase == PlaybackEngine::Phase::failed) status = AVPlayerItemStatus::failed;
  // Duration and error are stored before the status goes out, so a "status" handler can read them.
  duration_ = state.duration;
  if (status != status_) {
    if (status == AVPlayerItemStatus::failed) {
      const bool network = state.failure == PlaybackEngine::Failure::network;
      error_ = NSError::errorWithDomain(network ? NSURLErrorDomain : AVFoundationErrorDomain,
                                        network ? kNetworkConnectionLost : kMediaCannotBeDecoded,
                                        state.message);
    }
    status_ = status;
    observers_.didChange(me, "status", static_cast<int>(status));
  }
  // Ranges and buffer flags are updated only while ready; after a failure they keep their last
  // values.
  if (status != AVPlayerItemStatus::readyToPlay) return;
  std::vector<TimeRange> loaded;
  if (state.loadedEnd > state.loadedStart) {
    loaded.push_back({state.loadedStart, state.loadedEnd - state.loadedStart});
  }
  const bool loadedChanged = loaded.size() != loaded_.size() ||
                             (!loaded.empty() && (loaded[0].start != loaded_[0].start ||
                                                  loaded[0].duration != loaded_[0].duration));
  if (loadedChanged) {
    loaded_ = loaded;
    nlohmann::ordered_json ranges = nlohmann::ordered_json::array();
    for (const TimeRange& range : loaded_) ranges.push_back({range.start, range.duration});
    observers_.didChange(me, "loadedTimeRanges", ranges);
  }
  const std::pair<bool*, std::pair<bool, const char*>> flags[] = {
      {&bufferEmpty_, {state.bufferEmpty, "playbackBufferEmpty"}},
      {&likelyToKeepUp_, {state.likelyToKeepUp, "playbackLikelyToKeepUp"}},
      {&bufferFull_, {state.bufferFull, "playbackBufferFull"}},
  };
  // A field changes just before its own announcement, so a "playbackBufferEmpty" handler still
  // sees the earlier values of the two flags after it.
  for (const auto& [field, update] : flags) {
    if (*field == update.first) continue;
    *field = update.first;
    observers_.didChange(me, update.second, update.first);
  }
}
