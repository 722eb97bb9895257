/*
 * Two maps under one mutex hold the objects by id and the engine each frame's id belongs to. An id
 * from track can be passed to trackFrame, and dropFrame later follows those records back to the
 * objects.
 */
#include "plugins/core/bridge/NXObjectTable.h"

#include <atomic>
#include <utility>

std::string NXObjectTable::makeID() {
  static std::atomic<long> counter{0};
  return "native_" + std::to_string(counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::string NXObjectTable::track(Ref<NSObject> object, const std::string& key) {
  std::string id = key.empty() ? makeID() : key;
  std::unique_lock guard(lock_);
  Ref<NSObject>& slot = objects_[id];
  // The swap leaves the replaced object in the parameter, which dies after the unlock.
  std::swap(slot, object);
  guard.unlock();
  return id;
}

Ref<NSObject> NXObjectTable::object(const std::string& key) const {
  std::lock_guard guard(lock_);
  auto found = objects_.find(key);
  return found == objects_.end() ? nullptr : found->second;
}

void NXObjectTable::remove(const std::string& key) {
  // Declared before the guard so it is destroyed after it; in the other order a destructor that
  // used the table would deadlock.
  Ref<NSObject> released;
  std::lock_guard guard(lock_);
  auto found = objects_.find(key);
  if (found == objects_.end()) return;
  released = std::move(found->second);
  objects_.erase(found);
}

bool NXObjectTable::trackFrame(const std::string& key, const Ref<NSObject>& engine) {
  std::lock_guard guard(lock_);
  frameIndex_[key] = engine;
  // The first call exchanges false for true and answers true; later calls answer false.
  return !std::exchange(framesSeen_, true);
}

void NXObjectTable::dropFrame(const NSObject* engine) {
  std::vector<Ref<NSObject>> released;
  std::lock_guard guard(lock_);
  for (auto entry = frameIndex_.begin(); entry != frameIndex_.end();) {
    if (entry->second.get() != engine) {
      ++entry;
      continue;
    }
    auto found = objects_.find(entry->first);
    if (found != objects_.end()) {
      released.push_back(std::move(found->second));
      objects_.erase(found);
    }
    released.push_back(std::move(entry->second));
    entry = frameIndex_.erase(entry);
  }
}
