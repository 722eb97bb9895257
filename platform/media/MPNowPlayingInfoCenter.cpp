/*
 * Holds one process-wide dictionary behind a mutex; reading returns a copy, so later changes do
 * not reach a reader.
 */
#include "platform/media/MPNowPlayingInfoCenter.h"

#include "platform/objc/ClassBuilder.h"

OBJC_IMPLEMENT(MPNowPlayingInfoCenter) {}

Ref<MPNowPlayingInfoCenter> MPNowPlayingInfoCenter::defaultCenter() {
  // Allocated once and never deleted, so it outlives static destruction.
  static auto* center = new Ref<MPNowPlayingInfoCenter>(objc_new<MPNowPlayingInfoCenter>());
  return *center;
}

nlohmann::ordered_json MPNowPlayingInfoCenter::nowPlayingInfo() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void MPNowPlayingInfoCenter::setNowPlayingInfo(nlohmann::ordered_json info) {
  std::lock_guard lock(mutex_);
  info_ = info.is_object() ? std::move(info) : nullptr;
}
